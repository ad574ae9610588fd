/*
 * Builds one row with every chip and dot up front, then shows, hides and marks them as the current
 * tool needs. A press travels from a button through onColor, onSize or onRedact to the canvas, and
 * then to the host's callback. The buttons do not mark themselves: the host has to call
 * showChoicesOf afterwards, which reads the canvas and goes through updateChoices.
 */
#include "Editor/EditorProperties.h"

#include "Annotation/AnnotationStyle.h"
#include "Editor/DotButton.h"
#include "Editor/EditorCanvas.h"
#include "Editor/StyleChip.h"
#include "Editor/ToolbarParts.h"
#include "Localization/Localization.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>

EditorProperties::EditorProperties(QWidget *parent) : QWidget(parent)
{
    auto *row = new QWidget;
    m_row = row;
    auto *stack = new QHBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    // updateChoices compares a chip's position in the list with rawValue(), so allCases() has to
    // give the styles in rawValue order, starting at 0.
    for (RedactStyle style : RedactStyle::allCases()) {
        auto *chip = new StyleChip(style.title(), row);
        chip->setAccessibleName(L("打码样式：") + style.title());
        chip->setToolTip(chip->accessibleName());
        connect(chip, &QAbstractButton::clicked, this, [this, style] {
            if (onRedact)
                onRedact(style);
        });
        stack->addWidget(chip, 0, Qt::AlignVCenter);
        m_styleButtons.append(chip);
    }
    m_styleDivider = ToolbarParts::separator(row);
    stack->addWidget(m_styleDivider, 0, Qt::AlignVCenter);
    // The callback is passed as a member pointer and looked up at click time, so drive can fill it
    // in after the buttons exist.
    const auto addDot = [this, row, stack](DotButton::Content content, const QString &label, int index,
                                           std::function<void(int)> EditorProperties::*callback) {
        auto *dot = new DotButton(content, label, row);
        connect(dot, &QAbstractButton::clicked, this, [this, index, callback] {
            if (this->*callback)
                (this->*callback)(index);
        });
        stack->addWidget(dot, 0, Qt::AlignVCenter);
        return dot;
    };
    const double diameters[] = {4, 7, 11};
    for (int i = 0; i < 3; ++i)
        m_sizeButtons.append(addDot(DotButton::Size{diameters[i]}, L("粗细：") + AnnotationStyle::sizeNames().value(i),
                                    i, &EditorProperties::onSize));
    m_divider = ToolbarParts::separator(row);
    stack->addWidget(m_divider, 0, Qt::AlignVCenter);
    for (int i = 0; i < int(AnnotationStyle::colors().size()); ++i)
        m_colorButtons.append(addDot(AnnotationStyle::colors()[size_t(i)],
                                     L("颜色：") + AnnotationStyle::colorNames().value(i), i,
                                     &EditorProperties::onColor));
    ToolbarParts::glassCapsule(this, row, QMargins(8, 4, 8, 4), 34);
    setCursor(Qt::ArrowCursor);
    hide();
}

void EditorProperties::updateChoices(std::optional<EditorTool> tool, int colorIndex, int size, RedactStyle redact)
{
    if (!tool) {
        hide();
        return;
    }
    const bool usesSize = EditorTools::usesSize(*tool, redact);
    const bool usesColor = EditorTools::usesColor(*tool, redact);
    const bool isMosaic = *tool == EditorTool::mosaic;
    // The cover tool keeps the bar even if its style uses neither size nor colour, since the chips
    // are needed to leave that style.
    if (!usesSize && !usesColor && !isMosaic) {
        hide();
        return;
    }
    for (StyleChip *chip : std::as_const(m_styleButtons)) {
        chip->setVisible(isMosaic);
        chip->setChosen(m_styleButtons.indexOf(chip) == redact.rawValue());
    }
    m_styleDivider->setVisible(isMosaic);
    const QString prefix = isMosaic ? redact.sizeLabel() : L("粗细：");
    for (int i = 0; i < m_sizeButtons.size(); ++i) {
        m_sizeButtons[i]->setVisible(usesSize);
        m_sizeButtons[i]->setChosen(i == size);
        m_sizeButtons[i]->setToolTip(prefix + AnnotationStyle::sizeNames().value(i));
    }
    for (int i = 0; i < m_colorButtons.size(); ++i) {
        m_colorButtons[i]->setVisible(usesColor);
        m_colorButtons[i]->setChosen(i == colorIndex);
    }
    // Separates sizes from colours, so it shows only when both groups do.
    m_divider->setVisible(usesSize && usesColor);
    show();
    // Comes last, because the fit depends on which controls were just shown or hidden.
    ToolbarParts::fitToShownControls(this);
}

// Accepting stops a press between the buttons from travelling on to the parent widgets.
void EditorProperties::mousePressEvent(QMouseEvent *event) { event->accept(); }

void EditorProperties::drive(EditorCanvas *canvas, const std::function<void()> &changed)
{
    // Each callback keeps its own guarded pointer and does nothing, not even changed(), once the
    // canvas is gone. changed is called without a check, so it must hold a function.
    QPointer<EditorCanvas> c(canvas);
    onColor = [c, changed](int index) {
        if (!c)
            return;
        if (c->tool() == EditorTool::mosaic)
            c->setCoverColorIndex(index);
        else
            c->setColorIndex(index);
        changed();
    };
    onRedact = [c, changed](RedactStyle style) {
        if (!c)
            return;
        RedactStyle::setLastUsed(style);
        c->setRedact(style);
        changed();
    };
    onSize = [c, changed](int index) {
        if (!c)
            return;
        c->setSize(index);
        changed();
    };
}

void EditorProperties::showChoicesOf(const EditorCanvas &canvas)
{
    // An empty tool is unequal to mosaic and takes the plain colour index; updateChoices then
    // hides the bar anyway.
    const std::optional<EditorTool> tool = canvas.tool();
    updateChoices(tool, tool == EditorTool::mosaic ? canvas.coverColorIndex() : canvas.colorIndex(), canvas.size(),
                  canvas.redact());
}
