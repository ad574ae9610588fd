#pragma once

#include "Recognition/TextRecognitionEngine.h"

#include <chrono>
#include <memory>
#include <QString>

namespace TextRecognition {

// The recogniser on Tesseract 5 (LSTM models eng, chi_sim, chi_tra). Keeps a pool of started
// engines for each language set, since starting one costs about 0.3 s, and ends them all once none
// has been used for `idleLimit` (the Chinese ones hold about 60 MiB each), or for the shorter
// `backgroundIdleLimit` when only background requests used them; the next recognition starts them
// again. Where memory counts for more, only one set's engines are kept (see Keeping). Pixels are
// handed over in memory: the library is never given a file name (it would fetch URLs and follow
// list files).
class TesseractEngine : public Engine {
public:
    // Which started engines wait for the next pass once theirs is done.
    enum class Keeping {
        // Every language set's, as many as passes ever ran at once: someone waits for the text.
        everySet,
        // Only the last set's: the idle engines of the other sets are ended, and their memory
        // given back, before an engine of another set starts, so that passes run one at a time
        // hold one engine at most (a Chinese set's is 45 to 60 MiB). For the history's reader,
        // whose peak memory counts for more than the 0.1 to 0.3 s each start costs.
        oneSet,
    };

    // `dataPath`: the folder of the *.traineddata files; empty for the system's.
    explicit TesseractEngine(QString dataPath = {}, std::chrono::milliseconds idleLimit = std::chrono::minutes(1),
                             std::chrono::milliseconds backgroundIdleLimit = std::chrono::seconds(20),
                             Keeping keeping = Keeping::everySet);
    ~TesseractEngine() override;

    // Started engines waiting for work.
    int idleEngines() const;

    QList<QRectF> findLines(const QImage &image, const CancelCheck &cancelled) override;
    Reading read(const QImage &image, const QList<QRectF> &lines, Languages languages,
                 const CancelCheck &cancelled) override;
    void prepare(Languages languages) override;

    // The engine that recognitions use unless they are given another.
    static TesseractEngine &shared();

private:
    struct Pool;
    std::unique_ptr<Pool> m_pool;
};

} // namespace TextRecognition
