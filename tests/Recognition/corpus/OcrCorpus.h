#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

// A corpus of rendered text pages for measuring recognition, made on the spot with QPainter and
// the Noto CJK fonts, so the accuracy test and the benchmark read the very same pixels.
namespace OcrCorpus {

enum class Script { simplified, traditional, english, mixed };

struct Page {
    QString name; // e.g. "sc-16px@2x-dark-2col"
    QImage image; // device pixels
    QString truth; // what the page shows: paragraphs separated by "\n", columns left to right
    Script script = Script::simplified;
    int pixelSize = 16; // logical font size
    int scale = 1;
    bool dark = false;
    int columns = 1;
    bool screen = false; // a screenshot-like page of screens() or generated(), not a plain one of pages()
    // Of generated pages: what was drawn, for reports per kind of page.
    QString layout; // "chat", "mail", ...
    QString family; // the font of the page's main script
    QString theme; // "light", "dark", "coloured", "low-contrast"
    quint32 seed = 0;
};

// Every combination of script, scale, light and dark and one or two columns, with the font size
// stepping through 13 to 20 px. Needs a QGuiApplication. Deterministic.
QList<Page> pages();

// Screenshot-like pages: settings, chat, code, table, mail and file-list windows in Simplified,
// Traditional, English and mixed text, light and dark, 12 to 16 px. Needs a QGuiApplication.
QList<Page> screens();

// A window-like page drawn from `seed` alone: the layout (chat, mail, table, files, settings, code,
// menu, toolbar), the script (Simplified, Traditional, mixed with Latin, English), the font, size
// 11 to 18 px, weight, hinting, antialiasing (grey, subpixel or none), theme, the texts (names,
// labels, numbers, dates, paths, code) and scale 1 or 2. Needs a QGuiApplication.
Page generated(quint32 seed);

// The generated page of `seed` inside a window manager's frame, whose title is in the page's
// script and first in the truth: a few styles of title bar, button and icon. Deterministic.
Page framed(quint32 seed);

// The seeds of the generated pages that the method may be tuned on, and of those it is judged on.
QList<quint32> tuningSeeds();
QList<quint32> moreTuningSeeds();
QList<quint32> freshSeeds();
QList<quint32> wideTuningSeeds();
QList<quint32> heldOutSeeds();
QList<quint32> laterHeldOutSeeds();
QList<quint32> thirdHeldOutSeeds();
QList<quint32> fourthHeldOutSeeds();
QList<quint32> fifthHeldOutSeeds();
// The seeds of framed(), a range of their own.
QList<quint32> framedSeeds();

// The sample sentences of a script; the Simplified and Traditional lists are the same sentences,
// character by character.
QStringList sentences(Script script);

// Each character whose Simplified and Traditional forms differ, mapped to its other form.
const QHash<QChar, QChar> &otherScriptForms();

QString scriptName(Script script);

} // namespace OcrCorpus
