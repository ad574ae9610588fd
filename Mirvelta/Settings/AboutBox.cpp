/*
 * Builds a message box with the version and licence notes, adding the full licence text when its
 * resource opens.
 */
#include "Settings/AboutBox.h"

#include "Common/AppIcon.h"
#include "Localization/Localization.h"
#include "Logging/Logging.h"

#include <QFile>
#include <QMessageBox>
#include <QPixmap>

namespace AboutBox {

QString notes()
{
    return L("图标来自 Lucide，ISC 许可证；其中源自 Feather 的图标为 MIT 许可证。") + QStringLiteral("\n\n")
           + L("内置背景图由 Mirvelta 自带的生成器绘制，不含第三方素材。");
}

// The box has no parent and is not shown here: the caller shows it and sees to its deletion.
QMessageBox *create()
{
    auto *box = new QMessageBox;
    box->setWindowTitle(L("关于 Mirvelta"));
    box->setIconPixmap(QPixmap::fromImage(AppIcon::image(96)));
    box->setText(QStringLiteral("Mirvelta %1").arg(QStringLiteral(MIRVELTA_VERSION)));
    box->setInformativeText(notes());
    QFile licence(QStringLiteral(":/icons/LICENSE-lucide"));
    // A failed open costs just the details text; the box still comes up.
    if (licence.open(QIODevice::ReadOnly))
        box->setDetailedText(QString::fromUtf8(licence.readAll()));
    else
        qCWarning(lcSettings) << "the icon set's licence is missing from the app:" << licence.errorString();
    box->addButton(L("好"), QMessageBox::AcceptRole);
    return box;
}

} // namespace AboutBox
