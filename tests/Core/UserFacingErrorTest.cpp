/*
 * Checks which text a user sees for an exception: messageOf takes errorDescription() from a
 * UserFacingError and what() from other exceptions. The static assertions tie the three error
 * types to that base at compile time, and the test compares each one's message with its own
 * sentence.
 */
#include "Localization/UserFacingError.h"
#include "Geometry/CaptureTarget.h"
#include "Recognition/TextRecognitionEngine.h"
#include "Recording/RecordingFailure.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <type_traits>

static_assert(std::is_base_of_v<UserFacingError, CaptureFailure>);
static_assert(std::is_base_of_v<UserFacingError, RecordingFailure>);
static_assert(std::is_base_of_v<UserFacingError, RecognitionError>);

namespace {

// Its sentence and its what() differ, as they do for a recognition error.
class Worded : public UserFacingError {
public:
    QString errorDescription() const override { return QStringLiteral("为用户写的话"); }
    const char *what() const noexcept override { return "for the log"; }
};

} // namespace

TEST(UserFacingError, TheUserIsToldTheErrorsOwnSentenceElseItsWhat)
{
    // The two texts of Worded differ, so the result shows which of them was taken.
    EXPECT_EQ(UserFacingError::messageOf(Worded()), QStringLiteral("为用户写的话"));
    const RecognitionError recognition(RecognitionError::languageUnavailable, QStringLiteral("chi_sim"));
    EXPECT_EQ(UserFacingError::messageOf(recognition), recognition.errorDescription());
    EXPECT_NE(UserFacingError::messageOf(recognition), QString::fromUtf8(recognition.what()));
    const CaptureFailure capture(CaptureFailure::folderUnavailable);
    EXPECT_EQ(UserFacingError::messageOf(capture), capture.errorDescription());
    const RecordingFailure recording(RecordingFailure::exportFailed);
    EXPECT_EQ(UserFacingError::messageOf(recording), recording.errorDescription());
    // A standard exception has no sentence of its own, so its what() text is passed on.
    EXPECT_EQ(UserFacingError::messageOf(std::runtime_error("disk full")), QStringLiteral("disk full"));
}
