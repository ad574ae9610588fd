/*
 * Checks the quit question for no unfinished work, for one kind and for several.
 */
#include "Shell/QuitGuard.h"

#include "Localization/Localization.h"

#include <gtest/gtest.h>

TEST(QuitGuard, OneUnitAsksItsOwnQuestionSeveralAreListed)
{
    EXPECT_FALSE(QuitGuard::question({}));

    const UnfinishedWork text = QuitGuard::recognizedText();
    const auto alone = QuitGuard::question({text});
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->text, L("有修改过的识别文字还没有复制，确定退出吗？"));
    EXPECT_EQ(alone->informative, L("退出后这些修改会丢失。"));

    const UnfinishedWork other{"m", "d", QStringLiteral("截图上还没有保存的标注")};
    // The list keeps the order given, other before text, and names text by its short description
    // instead of its own question.
    const auto both = QuitGuard::question({other, text});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->text, L("退出会丢失下面这些内容，确定退出吗？"));
    EXPECT_EQ(both->informative, QStringLiteral("• 截图上还没有保存的标注\n• ") + L("改过但还没有复制的识别文字"));
}
