#pragma once

#include <mutex>
#include <QImage>

// The frosted cover being drawn is cut from one reduced, blurred copy of its whole base, made at
// the first pointer step of a drag, instead of blurring a fresh crop at every step.
class DraftFrost {
public:
    static DraftFrost &shared();

    // `base` shrunk by `reduction` and blurred with `blurSigma` (pixels of the shrunk copy); the
    // copy made for the last call when it asked for the same. Null when none can be made.
    QImage field(const QImage &base, double reduction, double blurSigma);
    // Forgets the copy of `base` (or any copy, for a null base).
    void clear(const QImage &base = {});

private:
    std::mutex m_lock;
    qint64 m_baseKey = 0;
    double m_reduction = 0;
    double m_sigma = 0;
    QImage m_field;
};
