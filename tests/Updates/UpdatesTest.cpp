/*
 * Tests Updates against a fake backend, so no real updater runs. The factory passed to the
 * constructor counts the backends it makes and keeps a pointer to the newest, which lets a test
 * drive the backend from below while it watches Updates from above. Signal spies then show how
 * often a change was passed on.
 */
#include "Updates/Updates.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

namespace {

// Setters only store their value; setChecking() alone emits, so a canCheckChanged seen by a test
// comes from there.
class FakeBackend : public UpdaterBackend {
public:
    bool checking = false, checks = true, installs = false;
    int checksAsked = 0;
    bool canCheck() const override { return !checking; }
    bool checksAutomatically() const override { return checks; }
    void setChecksAutomatically(bool on) override { checks = on; }
    bool installsAutomatically() const override { return installs; }
    void setInstallsAutomatically(bool on) override { installs = on; }
    void checkForUpdates(bool) override { ++checksAsked; }
    void setChecking(bool on)
    {
        checking = on;
        emit canCheckChanged();
    }
};

// last does not own the backend: ownership leaves with the factory's return value, so use it only
// while the Updates that took it lives.
struct Made {
    int count = 0;
    FakeBackend *last = nullptr;
};

// The lambda holds made by reference, so declare Made before the Updates that receives the
// factory.
Updates::BackendFactory factory(Made &made)
{
    return [&made](const QString &, const QString &) {
        ++made.count;
        auto backend = std::make_unique<FakeBackend>();
        made.last = backend.get();
        return backend;
    };
}

} // namespace

TEST(Updates, UnavailableWithoutBothFeedAndKey)
{
    for (const auto &[feed, key] : {std::pair{"https://u.example/feed.json", ""}, {"", "a2V5"}, {"", ""}}) {
        Made made;
        Updates updates(feed, key, factory(made));
        updates.start();
        EXPECT_FALSE(updates.isAvailable());
        EXPECT_EQ(made.count, 0);
        EXPECT_FALSE(updates.checksAutomatically());
        EXPECT_FALSE(updates.canCheck());
        QSignalSpy activation(&updates, &Updates::activationRequested);
        updates.checkForUpdates();
        EXPECT_EQ(activation.count(), 1);
    }
}

TEST(Updates, StartTwiceMakesOneBackendAndMirrorsCanCheck)
{
    Made made;
    Updates updates("https://u.example/feed.json", "a2V5", factory(made));
    updates.start();
    updates.start();
    EXPECT_EQ(made.count, 1);
    EXPECT_TRUE(updates.isAvailable());
    EXPECT_TRUE(updates.canCheck()) << "right as soon as start() returns";
    QSignalSpy canCheck(&updates, &Updates::canCheckChanged);
    made.last->setChecking(true);
    EXPECT_FALSE(updates.canCheck());
    made.last->setChecking(false);
    EXPECT_TRUE(updates.canCheck());
    // Two flips give two signals; a second set of connections from the repeated start() would give
    // four.
    EXPECT_EQ(canCheck.count(), 2) << "one backend, one set of connections";
    updates.checkForUpdates();
    EXPECT_EQ(made.last->checksAsked, 1);
}

TEST(Updates, SwitchesAnnounceThenWriteThrough)
{
    Made made;
    Updates updates("https://u.example/feed.json", "a2V5", factory(made));
    updates.start();
    QSignalSpy changed(&updates, &Updates::changed);
    // The fake starts with checks on, so turning it off is a real change.
    updates.setChecksAutomatically(false);
    EXPECT_FALSE(made.last->checks);
    EXPECT_FALSE(updates.checksAutomatically());
    updates.setInstallsAutomatically(true);
    EXPECT_TRUE(updates.installsAutomatically());
    EXPECT_EQ(changed.count(), 2);
}

TEST(Updates, VersionLineShowsMissingPartsAsQuestionMarks)
{
    EXPECT_EQ(Updates::version("1.2.3", "45"), "1.2.3 (45)");
    EXPECT_EQ(Updates::version("1.2.3", ""), "1.2.3 (?)");
    EXPECT_EQ(Updates::version("", ""), "? (?)");
}
