/*
 * Picks an error's displayed text by its runtime type, reading what() as UTF-8.
 */
#include "Localization/UserFacingError.h"

QString UserFacingError::messageOf(const std::exception &error)
{
    if (const auto *known = dynamic_cast<const UserFacingError *>(&error))
        return known->errorDescription();
    return QString::fromUtf8(error.what());
}
