/*
 * Checks the translation between Mac virtual key codes, the kernel's input codes and X key codes,
 * and between Mac modifier flags and Qt's modifiers. A hand-written list of key pairs is the
 * reference: the first test runs it through the lookups in both directions and compares its length
 * with the map's own rows. The second test asks for codes outside that list, and the third takes
 * modifier sets to Qt and back. The tests share only the constant list, so they can run in any
 * order.
 */
#include "Shortcuts/KeyCodeMap.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace {

// One physical key in both numberings. Neither code can be computed from the other: KEY_A is 0 and
// 30, KEY_Z is 6 and 44.
struct Key {
    quint32 mac;
    int evdev;
};

// Every key both numberings know, written with the kernel's names.
const Key keys[] = {
    {0, KEY_A},           {1, KEY_S},          {2, KEY_D},          {3, KEY_F},           {4, KEY_H},
    {5, KEY_G},           {6, KEY_Z},          {7, KEY_X},          {8, KEY_C},           {9, KEY_V},
    {10, KEY_102ND},      {11, KEY_B},         {12, KEY_Q},         {13, KEY_W},          {14, KEY_E},
    {15, KEY_R},          {16, KEY_Y},         {17, KEY_T},         {18, KEY_1},          {19, KEY_2},
    {20, KEY_3},          {21, KEY_4},         {22, KEY_6},         {23, KEY_5},          {24, KEY_EQUAL},
    {25, KEY_9},          {26, KEY_7},         {27, KEY_MINUS},     {28, KEY_8},          {29, KEY_0},
    {30, KEY_RIGHTBRACE}, {31, KEY_O},         {32, KEY_U},         {33, KEY_LEFTBRACE},  {34, KEY_I},
    {35, KEY_P},          {36, KEY_ENTER},     {37, KEY_L},         {38, KEY_J},          {39, KEY_APOSTROPHE},
    {40, KEY_K},          {41, KEY_SEMICOLON}, {42, KEY_BACKSLASH}, {43, KEY_COMMA},      {44, KEY_SLASH},
    {45, KEY_N},          {46, KEY_M},         {47, KEY_DOT},       {48, KEY_TAB},        {49, KEY_SPACE},
    {50, KEY_GRAVE},      {51, KEY_BACKSPACE}, {53, KEY_ESC},       {54, KEY_RIGHTCTRL},  {55, KEY_LEFTCTRL},
    {56, KEY_LEFTSHIFT},  {57, KEY_CAPSLOCK},  {58, KEY_LEFTALT},   {59, KEY_LEFTMETA},   {60, KEY_RIGHTSHIFT},
    {61, KEY_RIGHTALT},   {62, KEY_RIGHTMETA}, {64, KEY_F17},       {65, KEY_KPDOT},      {67, KEY_KPASTERISK},
    {69, KEY_KPPLUS},     {71, KEY_NUMLOCK},   {72, KEY_VOLUMEUP},  {73, KEY_VOLUMEDOWN}, {74, KEY_MUTE},
    {75, KEY_KPSLASH},    {76, KEY_KPENTER},   {78, KEY_KPMINUS},   {79, KEY_F18},        {80, KEY_F19},
    {81, KEY_KPEQUAL},    {82, KEY_KP0},       {83, KEY_KP1},       {84, KEY_KP2},        {85, KEY_KP3},
    {86, KEY_KP4},        {87, KEY_KP5},       {88, KEY_KP6},       {89, KEY_KP7},        {90, KEY_F20},
    {91, KEY_KP8},        {92, KEY_KP9},       {93, KEY_YEN},       {94, KEY_RO},         {95, KEY_KPJPCOMMA},
    {96, KEY_F5},         {97, KEY_F6},        {98, KEY_F7},        {99, KEY_F3},         {100, KEY_F8},
    {101, KEY_F9},        {102, KEY_HANJA},    {103, KEY_F11},      {104, KEY_HANGEUL},   {105, KEY_F13},
    {106, KEY_F16},       {107, KEY_F14},      {109, KEY_F10},      {110, KEY_COMPOSE},   {111, KEY_F12},
    {113, KEY_F15},       {114, KEY_INSERT},   {115, KEY_HOME},     {116, KEY_PAGEUP},    {117, KEY_DELETE},
    {118, KEY_F4},        {119, KEY_END},      {120, KEY_F2},       {121, KEY_PAGEDOWN},  {122, KEY_F1},
    {123, KEY_LEFT},      {124, KEY_RIGHT},    {125, KEY_DOWN},     {126, KEY_UP},
};

} // namespace

TEST(KeyCodeMap, EveryKeyGoesBothWays)
{
    for (const Key &k : keys) {
        // The expectations below don't stop the loop, so each failure has to carry the Mac code of
        // its row.
        SCOPED_TRACE(k.mac);
        EXPECT_EQ(KeyCodeMap::evdevCode(k.mac), k.evdev);
        EXPECT_EQ(KeyCodeMap::macKeyCode(k.evdev), k.mac);
        // X key codes are the kernel's plus 8: Mac code 0 is KEY_A, 30, and so X key code 38.
        EXPECT_EQ(KeyCodeMap::xKeycode(k.mac), quint32(k.evdev + 8));
        EXPECT_EQ(KeyCodeMap::macKeyCodeOfX(quint32(k.evdev + 8)), k.mac);
    }
    // The loop can't notice a row that is only in the map; the equal count does. A key added to
    // the map therefore needs an entry in the list above too.
    EXPECT_EQ(KeyCodeMap::rows().size(), std::size(keys));
}

TEST(KeyCodeMap, KeysOutsideTheTableHaveNoCode)
{
    EXPECT_FALSE(KeyCodeMap::evdevCode(63)); // the Function key has no X key code
    EXPECT_FALSE(KeyCodeMap::evdevCode(500));
    // A real key of the kernel's, but one with no Mac code in the list.
    EXPECT_FALSE(KeyCodeMap::macKeyCode(KEY_SYSRQ));
    EXPECT_FALSE(KeyCodeMap::macKeyCode(-1));
    EXPECT_FALSE(KeyCodeMap::macKeyCodeOfX(0));
    // X key codes start at 8. Taking the offset from 7 gives -1, or a huge number in unsigned
    // arithmetic, and neither may match a key.
    EXPECT_FALSE(KeyCodeMap::macKeyCodeOfX(7));
}

// Qt's naming on macOS applies: Command is ControlModifier and the Control key is MetaModifier, so
// these two look swapped.
TEST(KeyCodeMap, ModifiersFollowQtsConvention)
{
    using namespace KeyCodeMap;
    const struct {
        quint32 flags;
        Qt::KeyboardModifiers qt;
    } cases[] = {
        {command, Qt::ControlModifier},
        {control, Qt::MetaModifier},
        {option, Qt::AltModifier},
        {shift, Qt::ShiftModifier},
        {numericPad, Qt::KeypadModifier},
        {command | option | shift, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier},
    };
    for (const auto &c : cases) {
        // Equality, not a bit test, so a stray extra flag fails as well as a missing one.
        EXPECT_EQ(flagsFromQt(c.qt), c.flags);
        EXPECT_EQ(qtModifiers(c.flags), c.qt);
    }
}
