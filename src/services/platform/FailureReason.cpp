// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FailureReason.h"

#include <cerrno>

using namespace Qt::StringLiterals;

namespace tallyfold {

QString FailureReason(int error, const QString& owner)
{
    switch (error) {
    case kLockFolderForeign:
        return u"папка блокировок принадлежит пользователю "_s + owner;
    case kLockFileForeign:
        return u"файл блокировки принадлежит пользователю "_s + owner;
    case kLockFolderShared:
        return u"папка блокировок доступна другим пользователям"_s;
    case kNotRegularFile:
        return u"на этом месте не обычный файл"_s;
    case ELOOP:
        return u"на этом месте ссылка"_s;
    case ENOTDIR:
        return u"на этом месте не папка"_s;
    case EACCES:
    case EPERM:
        return u"нет доступа"_s;
    case ENOSPC:
#ifdef EDQUOT // Windows has no quotas of this kind; its quota error arrives as ENOSPC
    case EDQUOT:
#endif
        return u"нет места на диске"_s;
    case EEXIST:
        return u"файл уже существует"_s;
    case ENAMETOOLONG:
        return u"слишком длинное имя"_s;
    case EFBIG:
        return u"файл слишком велик для этой файловой системы"_s;
    case EROFS:
        return u"диск только для чтения"_s;
    case ENOENT:
        return u"файл не найден"_s;
    case EIO:
        return u"ошибка ввода-вывода"_s;
    case EISDIR:
        return u"на этом месте папка"_s;
    // A card pulled out, a FUSE server gone, a USB reader reset.
    case ENODEV:
    case ENXIO:
#ifdef ENOTCONN
    case ENOTCONN:
#endif
#ifdef ECONNABORTED
    case ECONNABORTED:
#endif
        return u"устройство отключено"_s;
    case EBUSY: // what the move says of a source that changed while it was copied
        return u"файл изменился во время перемещения"_s;
    default:
        return u"ошибка "_s + QString::number(error);
    }
}

} // namespace tallyfold
