/*
 * Builds the application icon from the picture file in Qt's resources.
 */
#include "ApplicationIcon.h"

namespace kestrune {

QIcon applicationIcon() { return QIcon(QStringLiteral(":/kestrune/kestrune.ico")); }

} // namespace kestrune
