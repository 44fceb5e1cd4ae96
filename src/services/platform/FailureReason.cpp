// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FailureReason.h"

#include <cerrno>
#include <system_error>

using namespace Qt::StringLiterals;

namespace tallyfold {

namespace {

// The system's own words, in the user's language where it has them:
// strerror_r after the setlocale Qt makes, and never Qt's qt_error_string,
// which reads a number as a Win32 error on Windows.
QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::generic_category().message(error));
}

} // namespace

QString FailureReason(int error, const QString& owner)
{
    switch (error) {
    case kLockFolderForeign:
        return u"папка блокировок принадлежит пользователю "_s + owner;
    case kLockFileForeign:
        return u"файл блокировки принадлежит пользователю "_s + owner;
    case kLockFolderShared:
        return u"папка блокировок доступна другим пользователям"_s;
    case kForeignEntry:
        return u"принадлежит пользователю "_s + owner;
    case kFolderReplaced:
        return u"папка заменена после открытия"_s;
    case kTagDamaged:
        return u"теги файла повреждены, исправить их нельзя"_s;
    case kNotRegularFile:
        return u"на этом месте не обычный файл"_s;
    case ELOOP: // opened without following links: one stands at the name
        return u"на этом месте ссылка"_s;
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
    case EOVERFLOW: // a size or a time the system's types cannot hold
        return u"размер или время файла не умещаются"_s;
    case EROFS:
        return u"диск только для чтения"_s;
    case ENOENT:
        return u"файл не найден"_s;
    case ENOTDIR:
        return u"не папка"_s;
    case EISDIR:
        return u"на этом месте папка"_s;
    case ENOTEMPTY:
        return u"папка не пуста"_s;
    case EXDEV:
        return u"папки на разных дисках"_s;
    case EMFILE:
    case ENFILE:
        return u"слишком много открытых файлов"_s;
    case ETXTBSY:
        return u"файл занят другой программой"_s;
    case EIO: // a bad sector as often as a card pulled out: no guess which
        return u"ошибка ввода-вывода"_s;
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
#ifdef ESTALE // a network or FUSE volume that lost the file under an open name
    case ESTALE:
        return u"файл больше недоступен"_s;
#endif
    case EOPNOTSUPP:
        return u"не поддерживается файловой системой"_s;
    case ENOMEM:
        return u"недостаточно памяти"_s;
    case EBUSY: // what the move says of a source that changed while it was copied
        return u"файл изменился во время перемещения"_s;
    default:
        return u"ошибка "_s + QString::number(error) + u": "_s + SystemText(error);
    }
}

} // namespace tallyfold
