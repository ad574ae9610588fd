/*
 * Translates keys between macOS, evdev and X key codes, and modifiers between AppKit bits and
 * Qt's. One table of pairs feeds two lookup arrays built at compile time, one for each direction,
 * so a new row is known to both. The X functions go through the evdev ones, and a code without a
 * counterpart gives none. The letter and digit arrays are separate lists of macOS codes and do not
 * follow changes to the table.
 */
#include "Shortcuts/KeyCodeMap.h"

#include <array>

namespace KeyCodeMap {

namespace {

// Left: the macOS virtual key code; right: the Linux input event code of the same key. The
// modifier keys follow the modifier convention (Command is Ctrl, Control is Super), the ISO key
// beside the left Shift is KEY_102ND, and the JIS keys are the ones an Apple JIS keyboard reports.
constexpr Row table[] = {
    {0, 30},    {1, 31},    {2, 32},    {3, 33},    {4, 35},    {5, 34},    {6, 44},    {7, 45},    {8, 46},
    {9, 47},    {10, 86},   {11, 48},   {12, 16},   {13, 17},   {14, 18},   {15, 19},   {16, 21},   {17, 20},
    {18, 2},    {19, 3},    {20, 4},    {21, 5},    {22, 7},    {23, 6},    {24, 13},   {25, 10},   {26, 8},
    {27, 12},   {28, 9},    {29, 11},   {30, 27},   {31, 24},   {32, 22},   {33, 26},   {34, 23},   {35, 25},
    {36, 28},   {37, 38},   {38, 36},   {39, 40},   {40, 37},   {41, 39},   {42, 43},   {43, 51},   {44, 53},
    {45, 49},   {46, 50},   {47, 52},   {48, 15},   {49, 57},   {50, 41},   {51, 14},   {53, 1},    {54, 97},
    {55, 29},   {56, 42},   {57, 58},   {58, 56},   {59, 125},  {60, 54},   {61, 100},  {62, 126},  {64, 187},
    {65, 83},   {67, 55},   {69, 78},   {71, 69},   {72, 115},  {73, 114},  {74, 113},  {75, 98},   {76, 96},
    {78, 74},   {79, 188},  {80, 189},  {81, 117},  {82, 82},   {83, 79},   {84, 80},   {85, 81},   {86, 75},
    {87, 76},   {88, 77},   {89, 71},   {90, 190},  {91, 72},   {92, 73},   {93, 124},  {94, 89},   {95, 95},
    {96, 63},   {97, 64},   {98, 65},   {99, 61},   {100, 66},  {101, 67},  {102, 123}, {103, 87},  {104, 122},
    {105, 183}, {106, 186}, {107, 184}, {109, 68},  {110, 127}, {111, 88},  {113, 185}, {114, 110}, {115, 102},
    {116, 104}, {117, 111}, {118, 62},  {119, 107}, {120, 60},  {121, 109}, {122, 59},  {123, 105}, {124, 106},
    {125, 108}, {126, 103},
};

// Must exceed the largest evdev code in the table, now 190.
constexpr int evdevTableSize = 256;

// Indexed by macOS code, so rows must stay below 128; being constexpr, a larger code fails to
// compile. If two rows shared a code, the later would win.
constexpr std::array<int, 128> macToEvdev = [] {
    std::array<int, 128> a{};
    a.fill(-1);
    for (const Row &r : table)
        a[r.macKeyCode] = r.evdevCode;
    return a;
}();

// Empty slots hold -1 because 0 is a real macOS code: evdev 30 maps to 0, the A key.
constexpr std::array<int, evdevTableSize> evdevToMac = [] {
    std::array<int, evdevTableSize> a{};
    a.fill(-1);
    for (const Row &r : table)
        a[size_t(r.evdevCode)] = int(r.macKeyCode);
    return a;
}();

// A..Z on the US layout.
constexpr std::array<quint32, 26> usLetters{0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                            45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
// The index is the digit, so the code for 0 comes first: digit 1 gives 18, which the table maps to
// evdev 2.
constexpr std::array<quint32, 10> mainRowDigits{29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
// The codes are not consecutive: 7 is 89 but 8 is 91, since 90 belongs to another key in the
// table.
constexpr std::array<quint32, 10> keypadDigits{82, 83, 84, 85, 86, 87, 88, 89, 91, 92};

} // namespace

std::span<const Row> rows() { return table; }

std::optional<int> evdevCode(quint32 macKeyCode)
{
    // The range test has to come before the array is read. Gaps inside the range, such as 52, hold
    // -1 and also give none.
    if (macKeyCode >= macToEvdev.size() || macToEvdev[macKeyCode] < 0)
        return std::nullopt;
    return macToEvdev[macKeyCode];
}

std::optional<quint32> macKeyCode(int evdevCode)
{
    if (evdevCode < 0 || evdevCode >= evdevTableSize || evdevToMac[size_t(evdevCode)] < 0)
        return std::nullopt;
    return quint32(evdevToMac[size_t(evdevCode)]);
}

std::optional<quint32> xKeycode(quint32 macKeyCode)
{
    const std::optional<int> evdev = evdevCode(macKeyCode);
    // X key codes end at 255. For the A key, macOS code 0 gives evdev 30 and so X key code 38.
    if (!evdev || *evdev + 8 > 255)
        return std::nullopt;
    return quint32(*evdev + 8);
}

std::optional<quint32> macKeyCodeOfX(quint32 xKeycode)
{
    // Codes below 8 have no evdev counterpart. X key code 38 goes back through evdev 30 to macOS
    // code 0.
    if (xKeycode < 8)
        return std::nullopt;
    return macKeyCode(int(xKeycode) - 8);
}

quint32 flagsFromQt(Qt::KeyboardModifiers modifiers)
{
    // Ctrl with Shift gives 0x100000 | 0x20000 = 0x120000. Caps Lock and function bits are not
    // produced.
    quint32 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= shift;
    if (modifiers & Qt::MetaModifier)
        flags |= control;
    if (modifiers & Qt::AltModifier)
        flags |= option;
    if (modifiers & Qt::ControlModifier)
        flags |= command;
    if (modifiers & Qt::KeypadModifier)
        flags |= numericPad;
    return flags;
}

Qt::KeyboardModifiers qtModifiers(quint32 flags)
{
    // Caps Lock and function bits have no case here, so they are lost on the way to Qt and back.
    Qt::KeyboardModifiers m;
    if (flags & shift)
        m |= Qt::ShiftModifier;
    if (flags & control)
        m |= Qt::MetaModifier;
    if (flags & option)
        m |= Qt::AltModifier;
    if (flags & command)
        m |= Qt::ControlModifier;
    if (flags & numericPad)
        m |= Qt::KeypadModifier;
    return m;
}

std::optional<quint32> usLetterCode(QChar upperCaseLetter)
{
    const char16_t c = upperCaseLetter.unicode();
    // Lower case is refused, so callers convert first. C is index 2 and gives code 8.
    if (c < u'A' || c > u'Z')
        return std::nullopt;
    return usLetters[c - u'A'];
}

// Here and for the keypad, at() throws std::out_of_range for a digit outside 0-9; a negative one
// becomes a huge index and throws too.
quint32 mainRowDigitCode(int digit) { return mainRowDigits.at(size_t(digit)); }
quint32 keypadDigitCode(int digit) { return keypadDigits.at(size_t(digit)); }

} // namespace KeyCodeMap
