// Text marks and step captions, typed into a field laid over the canvas.
#include "Editor/EditorCanvas.h"

#include "Annotation/AnnotationRenderer.h"
#include "Annotation/AnnotationStyle.h"
#include "Annotation/MarkSpace.h"
#include "Editor/CanvasTextField.h"
#include "Localization/Localization.h"

#include <cmath>

namespace {

// Lets the user type text marks and step captions in a field over the canvas and stores the result
// in m_annotations. beginText() and beginStepLabel() open the field, and m_stepLabelIndex tells
// them apart: it is set only for a caption. Edits come back through textChanged(), which fits the
// field again, while the field's commit and cancel callbacks lead to endTextEditing(). A text mark
// exists only after a commit, whereas a step is already in the list and merely gains its label.
CanvasTextField *newField(bool multiLine, EditorCanvas *canvas)
{
    auto *field = new CanvasTextField(multiLine, canvas);
    field->onCommit = [canvas] { canvas->endTextEditing(true); };
    field->onCancel = [canvas] { canvas->endTextEditing(false); };
    return field;
}

} // namespace

// m_textField is overwritten here, so an earlier field must have been closed first, as press()
// does.
void EditorCanvas::beginText(QPointF p)
{
    auto *field = newField(true, this);
    field->setAccessibleName(L("标注文字"));
    field->setPlaceholderText(QStringLiteral(" "));
    field->setMarkFont(AnnotationStyle::font(m_size));
    field->setTextColor(paletteColor(m_colorIndex));
    const QRectF area = drawableRect();
    const QSize fitted = field->fittingSize();
    // The width is at least 24 and at most that of the drawable area, which itself counts as no
    // less than 24.
    const double w = std::min(std::max(double(fitted.width()), 24.0), std::max(area.width(), 24.0));
    const double h = std::min(double(fitted.height()), std::max(area.height(), 24.0));
    // The field starts 2 units left of the click and is centred on it vertically, then pushed back
    // inside. In an area from 0 to 200, a click at 195 with a width of 24 puts it at 176.
    const double x = std::max(area.left(), std::min(p.x() - 2, std::max(area.left(), area.right() - w)));
    const double y = std::max(area.top(), std::min(p.y() - h / 2, std::max(area.top(), area.bottom() - h)));
    field->setGeometry(QRectF(x, y, w, h).toAlignedRect());
    field->onEdited = [this] { textChanged(); };
    m_textField = field;
    field->show();
    field->setFocus(Qt::MouseFocusReason);
    if (onChange)
        onChange();
}

void EditorCanvas::beginStepLabel(int index)
{
    if (index < 0 || size_t(index) >= m_annotations.size())
        return;
    auto *field = newField(false, this);
    field->setAccessibleName(L("步骤说明（可选）"));
    field->setToolTip(L("输入说明后按 ↩；不需要说明时，直接点别处或按 Esc"));
    field->setPlaceholderText(L("添加说明（可选）"));
    // Both members must be set before the next two calls: styleStepLabel() and placeStepLabel()
    // return at once when m_textField is null.
    m_stepLabelIndex = index;
    m_textField = field;
    styleStepLabel(m_annotations[size_t(index)]);
    placeStepLabel(m_annotations[size_t(index)]);
    field->onEdited = [this] { textChanged(); };
    field->show();
    field->setFocus(Qt::MouseFocusReason);
    if (onChange)
        onChange();
}

void EditorCanvas::textChanged()
{
    if (!m_textField)
        return;
    if (!m_stepLabelIndex)
        resizeTextField();
    else if (size_t(*m_stepLabelIndex) < m_annotations.size())
        placeStepLabel(m_annotations[size_t(*m_stepLabelIndex)]);
}

void EditorCanvas::styleStepLabel(const Annotation &step)
{
    if (!m_textField)
        return;
    const double d = AnnotationStyle::stepDiameter(step.size);
    m_textField->setMarkFont(AnnotationStyle::stepLabelFont(d));
    m_textField->setTextColor(AnnotationStyle::contrastingText(step.color));
    // The field is filled with the step's colour, and its text colour is picked to contrast with
    // it.
    m_textField->setFill(step.color);
}

void EditorCanvas::placeStepLabel(const Annotation &mark)
{
    const auto *step = mark.as<Annotation::Step>();
    if (!m_textField || !step)
        return;
    // The field is the tag the caption will be drawn in, sized for the placeholder while empty,
    // and never wider than the area beside the circle.
    const double d = AnnotationStyle::stepDiameter(mark.size);
    const MarkSpace space(m_imageRect.height());
    // The layout is worked out in mark space relative to the image, so the drawable area is
    // converted first and the resulting tag is converted back.
    const MarkRect area = space.toMark(drawableRect().translated(-m_imageRect.topLeft()));
    const AnnotationRenderer::StepTag tag = AnnotationRenderer::stepTag(
        step->center, d, m_textField->textSize(true), area, std::max(area.width - 1.32 * d, 48.0));
    const QRectF shape = space.toQt(tag.rect).translated(m_imageRect.topLeft());
    const QRect frame = shape.toAlignedRect();
    m_textField->setGeometry(frame);
    // A widget sits on whole units, so the frame is rounded outwards and the fraction is handed to
    // the tag and the text origin. A shape starting at 10.4 has its frame at 10 and its tag at 0.4
    // within it.
    m_textField->setTag(shape.translated(-frame.topLeft()), tag.corner);
    m_textField->setTextOrigin(space.toQt(tag.textTopLeft) + m_imageRect.topLeft() - frame.topLeft());
}

void EditorCanvas::resizeTextField()
{
    if (!m_textField)
        return;
    const QRectF area = drawableRect();
    const QRect frame = m_textField->geometry();
    const QSize fitted = m_textField->fittingSize();
    const double w = std::min(std::max(fitted.width() + 4.0, 24.0), std::max(area.width(), 24.0));
    const double h = std::min(double(fitted.height()), std::max(area.height(), 24.0));
    // The field keeps its top-left corner and grows right and down, inside the area.
    const double top = std::max(area.top(), double(frame.top()));
    // The left edge gives way only when the text no longer fits: a field at 150 that needs a width
    // of 80 in an area ending at 200 moves to 120.
    const double x = std::max(area.left(), std::min(double(frame.left()), std::max(area.left(), area.right() - w)));
    const double y = std::max(area.top(), std::min(top, std::max(area.top(), area.bottom() - h)));
    m_textField->setGeometry(QRectF(x, y, w, h).toAlignedRect());
}

void EditorCanvas::setColorIndex(int index)
{
    m_colorIndex = std::clamp(index, 0, int(AnnotationStyle::colors().size()) - 1);
    if (!m_textField)
        return;
    // No text mark exists yet, so only the field changes colour. The mark takes m_colorIndex when
    // it is committed.
    if (!m_stepLabelIndex) {
        m_textField->setTextColor(paletteColor(m_colorIndex));
        return;
    }
    if (size_t(*m_stepLabelIndex) >= m_annotations.size())
        return;
    // While a caption is open, the new colour goes to its step as well as to later marks.
    m_annotations[size_t(*m_stepLabelIndex)].color = paletteColor(m_colorIndex);
    changed();
    // The field is tested again because changed() may have led to its being closed.
    if (m_textField)
        styleStepLabel(m_annotations[size_t(*m_stepLabelIndex)]);
}

void EditorCanvas::setSize(int index)
{
    m_size = AnnotationStyle::clampedSize(index);
    if (!m_textField)
        return;
    if (!m_stepLabelIndex) {
        m_textField->setFont(AnnotationStyle::font(m_size));
        resizeTextField();
        return;
    }
    if (size_t(*m_stepLabelIndex) >= m_annotations.size())
        return;
    m_annotations[size_t(*m_stepLabelIndex)].size = m_size;
    changed();
    if (m_textField) {
        styleStepLabel(m_annotations[size_t(*m_stepLabelIndex)]);
        // A new size changes the circle's diameter, so the tag must be placed again, which a
        // colour change does not need.
        placeStepLabel(m_annotations[size_t(*m_stepLabelIndex)]);
    }
}

void EditorCanvas::endTextEditing(bool commit)
{
    if (!m_textField)
        return;
    CanvasTextField *field = m_textField;
    // Clearing the member first makes a nested call, for example one set off by the focus change
    // below, return at the top.
    m_textField = nullptr;
    const QRect frame = field->geometry();
    field->onCommit = nullptr;
    field->onCancel = nullptr;
    field->onEdited = nullptr;
    const QString text = field->toPlainText();
    // The canvas takes the keyboard back before the field goes, so its focus-out ends nothing.
    setFocus(Qt::OtherFocusReason);
    field->hide();
    // This can run inside the field's own commit or cancel callback, so the field may only be
    // deleted once control is back in the event loop.
    field->deleteLater();
    const QString trimmed = text.trimmed();
    const std::optional<int> step = m_stepLabelIndex;
    // The index is copied and reset before changed() or onChange() runs, so a host sees the
    // editing as finished.
    m_stepLabelIndex.reset();
    if (!step) {
        // Trimming only decides whether there is anything to keep. The mark stores the text as
        // typed, with its outer spaces and line breaks, so it matches the position taken from the
        // field.
        if (commit && !trimmed.isEmpty()) {
            const MarkPoint topLeft = MarkSpace(m_imageRect.height())
                                          .toMark(frame.topLeft() + field->textOrigin() - m_imageRect.topLeft());
            m_annotations.push_back(
                Annotation{Annotation::Text{text, topLeft}, paletteColor(m_colorIndex), m_size, RedactStyle::frosted});
            changed();
        } else if (onChange) {
            // Nothing was added, but the host still has to learn that the field has closed.
            onChange();
        }
        return;
    }
    // The list may have changed while the field was open, so the index must still point at a step.
    // An empty or cancelled caption leaves the step in place with its label untouched.
    if (commit && !trimmed.isEmpty() && *step >= 0 && size_t(*step) < m_annotations.size()
        && m_annotations[size_t(*step)].isStep()) {
        std::get<Annotation::Step>(m_annotations[size_t(*step)].kind).label = trimmed;
        changed();
    } else if (onChange) {
        onChange();
    }
}
