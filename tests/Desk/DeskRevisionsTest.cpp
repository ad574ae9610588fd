// When a desk's marks count as saved, and how often they reach the history.
#include "Desk/DeskRevisions.h"

#include <gtest/gtest.h>

TEST(DeskRevisions, MarksAreUnsavedUntilTheirRevisionIsHandedOutOrKept)
{
    DeskRevisions r;
    EXPECT_FALSE(r.hasUnsaved(false));
    r.bump();
    EXPECT_TRUE(r.hasUnsaved(true));
    EXPECT_FALSE(r.hasUnsaved(false));
    r.dispatched();
    EXPECT_FALSE(r.hasUnsaved(true));
    r.bump();
    EXPECT_TRUE(r.hasUnsaved(true));
    // A copy that failed leaves them unsaved again.
    r.dispatched();
    r.releasePendingDelivery();
    EXPECT_TRUE(r.hasUnsaved(true));
}

TEST(DeskRevisions, EachRevisionReachesTheHistoryOnce)
{
    DeskRevisions r;
    r.bump();
    r.dispatched();
    EXPECT_TRUE(r.claimHistory());
    EXPECT_FALSE(r.claimHistory());
    // Kept: a later failure of another output does not make it unsaved.
    r.releasePendingDelivery();
    EXPECT_FALSE(r.hasUnsaved(true));
    r.bump();
    EXPECT_TRUE(r.hasUnsaved(true));
    EXPECT_TRUE(r.claimHistory());
    EXPECT_FALSE(r.hasUnsaved(true));
}
