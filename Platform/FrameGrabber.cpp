/*
 * Turns the decoded movie frame at a given time into an image no larger than asked, through a
 * decoder it owns.
 */
#include "FrameGrabber.h"

#include "Logging/Logging.h"
#include "RecordingExport/MovieDecoder.h"

FrameGrabber::FrameGrabber(const QString &path) : m_decoder(std::make_unique<MovieDecoder>())
{
    // A null decoder is the mark of a movie that did not open; isOpen() and frame() both go by it.
    if (!m_decoder->open(path))
        m_decoder.reset();
}

FrameGrabber::~FrameGrabber() = default;

bool FrameGrabber::isOpen() const { return m_decoder != nullptr; }

QImage FrameGrabber::frame(double t, QSize bound, double tolerance, const std::function<bool()> &cancelled)
{
    if (!m_decoder)
        return {};
    const std::optional<MovieDecoder::Decoded> got = m_decoder->frameAt(t, tolerance, cancelled);
    if (!got)
        return {};
    const QSize source(got->frame->width, got->frame->height);
    // A 1920x1080 frame bound to 320x320 becomes 320x180. Very flat frames would round to nothing,
    // so 4000x2 in 100x100 becomes 100x1 instead of 100x0.
    const QSize size = source.width() <= bound.width() && source.height() <= bound.height()
                           ? source
                           : source.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    FrameConversion::Converter converter(1);
    QImage image = FrameConversion::toImage(converter, got->frame.get(), size);
    if (image.isNull())
        qCWarning(lcRecording) << "cannot convert the frame at" << t;
    return image;
}
