// Where the program's bitmaps and icons live among its compiled-in resources, by resource id.
// Icons may have a twice-as-dense companion "<id>@2x.png" for high-density screens.
#pragma once

#include <QString>

inline QString BitmapResourcePath(int id)
{
    return QStringLiteral(":/bitmaps/%1.png").arg(id);
}

inline QString IconResourcePath(int id)
{
    return QStringLiteral(":/icons/%1.png").arg(id);
}
