// SPDX-License-Identifier: GPL-3.0-or-later
// The words a failure is told in.
#include "TestMain.h"
#include "services/platform/FailureReason.h"

#include <cerrno>

using namespace Qt::StringLiterals;
using namespace tallyfold;

class FailureReasonTest : public QObject
{
    Q_OBJECT
private slots:
    void aCardThatWentAway_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("ENODEV") << ENODEV;
        QTest::newRow("ENXIO") << ENXIO;
        QTest::newRow("ENOTCONN: a FUSE server gone") << ENOTCONN;
        QTest::newRow("ECONNABORTED") << ECONNABORTED;
    }

    void aCardThatWentAway()
    {
        QFETCH(int, error);
        QCOMPARE(FailureReason(error), u"устройство отключено"_s);
    }

    void otherReasonsStay()
    {
        QCOMPARE(FailureReason(ENOSPC), u"нет места на диске"_s);
        QCOMPARE(FailureReason(EMLINK), u"ошибка "_s + QString::number(EMLINK));
    }
};

TALLYFOLD_TEST(FailureReasonTest)
#include "tst_FailureReason.moc"
