// The desk's window, its outputs, the revision bookkeeping and closing.
#include "Desk/EditorDesk.h"

#include "Annotation/AnnotationRenderer.h"
#include "Annotation/RedactStyle.h"
#include "Desk/DeskView.h"
#include "Desk/LookItem.h"
#include "Editor/EditorCanvas.h"
#include "Editor/EditorProperties.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsPathItem>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>

// Builds the scene, canvas and bars first, then connects their callbacks, and only then sets the
// first look and places the window. The shot's size is pixels divided by scale, so 2000 pixels at
// scale 2 are 1000 points; the floor of 0.01 keeps a zero scale out of that division. m_shotSize
// reads m_scale, which must therefore be initialised before it.
EditorDesk::EditorDesk(const QImage &image, double scale, QRectF region, QScreen *screen,
                       std::optional<RunningApplication> previousApp, EditorKeyMap keys, bool isLong, QWidget *parent)
    : QMainWindow(parent)
    , m_region(region)
    , m_scale(std::max(scale, 0.01))
    , m_isLong(isLong)
    , m_previousApp(std::move(previousApp))
    , m_keys(std::move(keys))
    , m_pixelSize(image.size())
    , m_shotSize(QSizeF(image.size()) / m_scale)
    , m_openScreen(screen)
{
    beep = [] { QApplication::beep(); };
    style = [] { return BeautifyStyle(); };
    // Closing only hides the window; the object lives on, and its deletion is left to the owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(L("编辑台"));
    setMinimumSize(DeskViewport::minimumWindow);

    m_view = new DeskView(this);
    QGraphicsScene *scene = m_view->scene();
    m_lookItem = new LookItem;
    m_lookItem->setVisible(false);
    scene->addItem(m_lookItem);
    m_markArea = new QGraphicsPathItem;
    m_markArea->setPen(Qt::NoPen);
    m_markArea->setAcceptedMouseButtons(Qt::NoButton);
    // The base picture and the canvas are children of this item, so one path clips both alike.
    m_markArea->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    scene->addItem(m_markArea);
    m_baseItem = new LookItem(m_markArea);
    m_baseItem->setImage(image);

    m_canvas = new EditorCanvas(QRectF(QPointF(0, 0), m_shotSize));
    m_canvas->setShowsSelection(false);
    // The picture under the marks is drawn from a cached scaled copy, not by the canvas.
    m_canvas->setShowsBase(false);
    // Without a translucent background the canvas would cover the base picture lying under it.
    m_canvas->setAttribute(Qt::WA_TranslucentBackground);
    m_canvas->setAutoFillBackground(false);
    // toSize() rounds to the nearest whole number, so the canvas is never smaller than the shot:
    // 100.2 becomes 101.199 and then 101, and an even 100 becomes 101 too.
    m_canvas->resize(QSizeF(m_shotSize.width() + 0.999, m_shotSize.height() + 0.999).toSize());
    m_canvas->setImage(image);
    m_canvasItem = new QGraphicsProxyWidget(m_markArea);
    // The proxy accepts a widget without a parent and then owns it, which is why the canvas is
    // made without one.
    m_canvasItem->setWidget(m_canvas);

    m_sizeLabel = new QLabel(this);
    m_zoomLabel = new QLabel(DeskViewport::zoomText(1), this);
    for (QLabel *label : {m_sizeLabel, m_zoomLabel}) {
        QFont font = label->font();
        font.setPointSize(9);
        font.setWeight(QFont::Medium);
        font.setStyleHint(QFont::Monospace);
        label->setFont(font);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    m_properties = new EditorProperties(m_view);
    buildToolbar();
    setCentralWidget(m_view);

    // The callbacks below live in other objects, so they hold a guarded pointer: a call that comes
    // when the desk is gone does nothing.
    QPointer<EditorDesk> self(this);
    m_canvas->onPrimaryAction = [self] {
        if (self)
            self->perform(EditorCommand::copy);
    };
    m_canvas->onCancel = [self] {
        if (self)
            self->canvasCancel();
    };
    m_canvas->onChange = [self] {
        if (self)
            self->marksChanged();
    };
    m_properties->drive(m_canvas, [self] {
        if (self)
            self->refresh();
    });
    m_view->onWheelZoom = [self](int direction) {
        if (self)
            self->zoom(direction > 0 ? DeskViewport::Zoom::in : DeskViewport::Zoom::out);
    };
    m_view->onBoundsChanged = [self] {
        if (self)
            self->boundsChanged();
    };
    // A bar 44 high reserves 62 points: layoutProperties() leaves 10 below the bar, and 8 remain
    // above it.
    m_view->setBottomReserve(std::max(m_properties->sizeHint().height(), 36) + 18);
    m_lookTimer.setSingleShot(true);
    // The generation is read when the timer fires, not when it starts, so the look rendered is the
    // current one.
    connect(&m_lookTimer, &QTimer::timeout, this, [this] { renderLook(m_lookGeneration); });

    showLook(std::nullopt, {}, false);
    place(screen ? screen : QGuiApplication::primaryScreen());
    refresh();
}

EditorDesk::~EditorDesk()
{
    // Still set when a presented desk is destroyed without having gone through willClose().
    if (m_filtering)
        qApp->removeEventFilter(this);
    // Waiters left at this point are finished here, as the desk can no longer do it for them.
    for (const auto &waiter : std::as_const(m_lookWaiters))
        waiter->finish();
}

void EditorDesk::load(const std::vector<Annotation> &marks) { m_canvas->load(marks); }

void EditorDesk::present()
{
    if (m_closed)
        return;
    if (m_isLong)
        m_view->scrollToTop();
    show();
    raise();
    activateWindow();
    m_view->setFocus(Qt::OtherFocusReason);
    // The canvas sits inside a proxy, so focus is set at three levels: the view in the window, the
    // proxy in the scene, then the canvas itself.
    m_view->scene()->setFocusItem(m_canvasItem);
    m_canvas->setFocus(Qt::OtherFocusReason);
    // The flag keeps repeated calls from installing the filter again and tells willClose() and the
    // destructor whether to remove it.
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
}

void EditorDesk::marksChanged()
{
    // A copy dispatched for the earlier revision no longer counts for these marks, so they are
    // unsaved again.
    m_revisions.bump();
    refresh();
    updateLook(350);
}

void EditorDesk::canvasCancel()
{
    // One cancel undoes one layer: open text editing ends first, and only a further cancel puts
    // the tool away.
    if (m_canvas->isEditingText())
        m_canvas->endTextEditing(true);
    else if (m_canvas->tool())
        m_canvas->setTool(std::nullopt);
    refresh();
}

void EditorDesk::layoutProperties()
{
    if (m_properties->isHidden())
        return;
    const QSize size = m_properties->sizeHint();
    const QRect area = m_view->viewport()->geometry();
    // bottom() is the last row inside the area, hence the + 1: in a viewport 600 high starting at
    // 0, a bar 44 high gets its top at 599 + 1 - 10 - 44 = 546.
    m_properties->setGeometry(area.center().x() - size.width() / 2, area.bottom() + 1 - 10 - size.height(),
                              size.width(), size.height());
    m_properties->raise();
}

// --- outputs and bookkeeping --------------------------------------------------------------------

void EditorDesk::send(EditorOutput output)
{
    // Text editing ends before the image and annotations are read, so what goes out does not
    // depend on an editor still open.
    m_canvas->endTextEditing(true);
    const QImage base = m_canvas->image();
    if (base.isNull()) {
        beep();
        return;
    }
    QImage image = base;
    // The ocr output gets the bare picture; the others get the marks drawn in.
    if (output != EditorOutput::ocr) {
        image = AnnotationRenderer::render(base, m_canvas->imageRect().size(), m_canvas->annotations());
        if (image.isNull()) {
            qCWarning(lcCapture) << "the desk's annotated picture could not be rendered";
            beep();
            return;
        }
    }
    // Recorded before onOutput runs, because the owner may report a failure from inside that call.
    // In the reverse order, releasePendingDelivery() would find nothing to release and the failed
    // copy would then count as saved.
    if (output == EditorOutput::copy || output == EditorOutput::saveFile || output == EditorOutput::saveAs
        || output == EditorOutput::pin)
        m_revisions.dispatched();
    if (onOutput)
        onOutput(this, output, image);
}

bool EditorDesk::claimHistory()
{
    // The claim is false for a revision already in the history, yet a close waiting for the copy
    // goes ahead either way.
    const bool claimed = m_revisions.claimHistory();
    // The copy asked for on closing went through: only now may the marks go.
    if (m_closeAfterCopy) {
        m_closeAfterCopy = false;
        m_closeConfirmed = true;
        // Queued, so the window closes only after the caller has returned; m_closeConfirmed keeps
        // closeEvent() from asking again.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    return claimed;
}

void EditorDesk::releasePendingDelivery()
{
    // The waiting close is dropped too, or a later successful copy would close the desk unasked.
    m_closeAfterCopy = false;
    m_revisions.releasePendingDelivery();
}

bool EditorDesk::hasUnsavedMarks()
{
    // Ending the editing may change the marks, so it comes before the annotations and the revision
    // are compared.
    m_canvas->endTextEditing(true);
    return m_revisions.hasUnsaved(!m_canvas->annotations().empty());
}

// --- closing ------------------------------------------------------------------------------------

void EditorDesk::closeEvent(QCloseEvent *event)
{
    // A desk that has already closed accepts at once, without asking again or telling the owner
    // twice.
    if (m_closed) {
        event->accept();
        return;
    }
    if (!m_closeConfirmed && hasUnsavedMarks()) {
        // The question does not block, so this close is refused now and a new one is made once the
        // answer allows it.
        event->ignore();
        askBeforeClosing();
        return;
    }
    event->accept();
    willClose();
}

void EditorDesk::askBeforeClosing()
{
    if (m_question) {
        m_question->raise();
        return;
    }
    auto *box =
        new QMessageBox(QMessageBox::Warning, windowTitle(), L("放弃这张截图的标注吗？"), QMessageBox::NoButton, this);
    box->setInformativeText(L("这些标注还没有拷贝、保存或钉住，关闭后会丢失。"));
    QPushButton *copy = box->addButton(L("拷贝并关闭"), QMessageBox::AcceptRole);
    QPushButton *discard = box->addButton(L("放弃"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(L("取消"), QMessageBox::RejectRole);
    box->setDefaultButton(copy);
    // Escape counts as cancel, which matches neither branch below: the desk stays open with its
    // marks.
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    m_question = box;
    connect(box, &QMessageBox::buttonClicked, this, [this, copy, discard](QAbstractButton *button) {
        if (button == copy) {
            // Closed once the owner reports the copy done; a failed copy keeps the marks here.
            m_closeAfterCopy = true;
            perform(EditorCommand::copy);
        } else if (button == discard) {
            m_closeConfirmed = true;
            // willClose() also closes this box, so the desk's close is queued until the box's own
            // click handler has returned.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    });
    box->open();
}

void EditorDesk::willClose()
{
    if (m_closed)
        return;
    // Set before the steps below, so that a close arriving from one of them finds the work already
    // claimed.
    m_closed = true;
    m_lookTimer.stop();
    // The new number makes a look requested earlier outdated.
    ++m_lookGeneration;
    m_rendering = false;
    m_canvas->endTextEditing(false);
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    if (m_question)
        m_question->close();
    if (!m_canvas->image().isNull())
        AnnotationRenderer::clearCache(m_canvas->image());
    lookSettled();
    // The owner is told last, once the timer, the event filter, the question and the waiters have
    // been dealt with.
    if (onClose)
        onClose(this);
}
