/*
 * Holds a single blurred copy of a base, remade whenever the base, the reduction or the sigma
 * differs from the last request. The lock stays held while blurring, so a second caller waits and
 * can then use the finished copy.
 */
#include "Annotation/DraftFrost.h"

#include "Effects/ImageFx.h"

#include <cmath>

DraftFrost &DraftFrost::shared()
{
    static DraftFrost frost;
    return frost;
}

QImage DraftFrost::field(const QImage &base, double reduction, double blurSigma)
{
    // Image serials are never reused, so a key cannot name a later image.
    const std::lock_guard lock(m_lock);
    // A failed or cleared copy is null and is made again, even though the stored key may still
    // match.
    if (!m_field.isNull() && m_baseKey == base.cacheKey() && m_reduction == reduction && m_sigma == blurSigma)
        return m_field;
    const QSize reduced(std::max(1, int(std::lround(base.width() * reduction))),
                        std::max(1, int(std::lround(base.height() * reduction))));
    m_field = ImageFx::gaussianBlur(base.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), blurSigma);
    m_baseKey = base.cacheKey();
    m_reduction = reduction;
    m_sigma = blurSigma;
    return m_field;
}

void DraftFrost::clear(const QImage &base)
{
    const std::lock_guard lock(m_lock);
    if (base.isNull() || base.cacheKey() == m_baseKey)
        m_field = QImage();
}
