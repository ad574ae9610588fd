/*
 * Hands made-up RandR outputs to MachineProbe::inputs and checks which of them is taken as the
 * built-in panel, when that panel counts as mirrored, and which model detection settles on.
 */
#include "MachineProbe.h"

#include <gtest/gtest.h>

namespace {

using MachineProbe::Output;

TEST(MachineProbe, BuiltInPanelFromRandrOutputs)
{
    const Output panel{"eDP-1", QSizeF(302, 196), QRect(0, 0, 3024, 1964), 60};
    const Output external{"HDMI-1", QSizeF(600, 340), QRect(3024, 0, 2560, 1440), 61};
    const Output mirror{"DP-2", QSizeF(600, 340), QRect(0, 0, 3024, 1964), 62};
    // Switched off: an empty rectangle and crtc 0. Its name alone must not make it the built-in
    // panel.
    const Output panelOff{"LVDS1", QSizeF(300, 190), QRect(), 0};

    const auto laptop = MachineProbe::inputs("MacBookPro18,3", {external, panel});
    EXPECT_EQ(laptop.hardwareModel, "MacBookPro18,3");
    ASSERT_TRUE(laptop.builtIn);
    EXPECT_EQ(laptop.builtIn->physicalMillimetres, QSizeF(302, 196));
    EXPECT_EQ(laptop.builtIn->frame, QSizeF(3024, 1964));
    EXPECT_FALSE(laptop.builtIn->mirrored);
    EXPECT_EQ(laptop.builtIn->safeTopInset, 0);

    // Mirroring shows in two ways: this output has a crtc of its own but the panel's rectangle,
    // the next keeps its own rectangle and shares the panel's crtc.
    EXPECT_TRUE(MachineProbe::inputs("", {panel, mirror}).builtIn->mirrored);
    Output sharing = external;
    sharing.crtc = panel.crtc;
    EXPECT_TRUE(MachineProbe::inputs("", {panel, sharing}).builtIn->mirrored);
    EXPECT_FALSE(MachineProbe::inputs("", {external, panelOff}).builtIn);
    // An ordinary laptop: no catalogue entry, a panel without a notch.
    EXPECT_EQ(MacBookModel::detect(MachineProbe::inputs("20XW0055GE", {panel})).model.id, "air13-m1");
}

} // namespace
