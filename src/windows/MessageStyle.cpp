// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/MessageStyle.h"

using namespace Qt::StringLiterals;

namespace tallyfold {

// Turns a style code into a message box's title, captions, visible buttons, focus and sound.
// StyleFor takes the title from code / 32 and the buttons from the code's remainders modulo 2 to
// 32, where RemainderOf and FractionOf supply the tests. The divisors it uses are powers of two,
// so the fractions compare exactly with values such as 0.75f. focusedButton then resolves the
// focus from the finished style.
float FractionOf(int a, int b)
{
    return b == 0 ? 0.0f : float(a % b) / float(b);
}

short RemainderOf(int a, int b)
{
    return b == 0 ? short(0) : short(a % b);
}

int MessageStyle::focusedButton() const
{
    if (focusRule >= 0)
        return focusRule;
    for (int i = 0; i < 4; ++i) {
        if (shown[i])
            return i;
    }
    return 0;
}

MessageStyle StyleFor(int code)
{
    MessageStyle style;
    // Keeps code / 32 within the five titles. The substitute 97 gives title 3, the ОК button alone
    // and sound 97 / 2 + 16 = 64.
    if (code < 0 || code > 159)
        code = 97;

    static const QString kTitles[] = {u"Ошибка!"_s, u"Внимание!"_s, u"Вопрос"_s, u"Сообщение."_s,
                                      u"Подтвердите."_s};
    style.defaultTitle = kTitles[code / 32];

    style.captions = {u"Дда"_s, u"Нет"_s, u"Отмена"_s, u"Помощь"_s};
    const short variant = RemainderOf(code, 32);
    const bool replaceSet = variant == 17 || variant == 18 || variant == 20;
    if (FractionOf(code, 8) == 0.75f)
        style.captions[0] = u"Пропустить"_s;
    if (FractionOf(code, 4) == 0.25f)
        style.captions[0] = u"ОК"_s;
    if (FractionOf(code, 8) == 0.25f)
        style.captions[1] = u"Закрыть"_s;
    if (FractionOf(code, 8) == 0.0f || FractionOf(code, 8) == 0.75f)
        style.captions[1] = u"Продолжить"_s;
    // Must follow the tests above: variant 17 has already set ОК and variant 18 Закрыть, which
    // these captions replace.
    if (replaceSet) {
        style.captions[0] = u"Пропустить"_s;
        style.captions[1] = u"Заменить"_s;
        style.captions[3] = u"Добавить"_s;
    }

    style.shown[0] = FractionOf(code, 8) == 0.75f || FractionOf(code, 2) == 0.5f;
    style.shown[1] = FractionOf(code, 8) == 0.0f || FractionOf(code, 4) >= 0.5f;
    style.shown[2] = FractionOf(code, 8) == 0.0f || FractionOf(code, 8) >= 0.5f;
    style.shown[3] = FractionOf(code, 16) >= 0.5f;
    if (replaceSet)
        style.shown = {true, true, true, true};

    // Each rule names a button visible for its variant: 25 mod 16 is 9, so button 3 is shown.
    switch (variant) {
    case 18:
    case 19:
    case 22:
    case 23:
    case 27:
    case 30:
    case 31:
        style.focusRule = 1;
        break;
    case 16:
    case 20:
    case 21:
    case 24:
    case 29:
        style.focusRule = 2;
        break;
    case 25:
    case 26:
    case 28:
        style.focusRule = 3;
        break;
    default:
        break;
    }

    style.soundType = code > 0 ? code / 2 + 16 : 0;
    return style;
}

} // namespace tallyfold
