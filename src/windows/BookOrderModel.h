// SPDX-License-Identifier: GPL-3.0-or-later
// BookOrderModel: F2's rows for a list view, each made only when drawn.
#pragma once

#include "core/BookOrder.h"

#include <QAbstractListModel>
#include <optional>

namespace tallyfold {

class BookOrderModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // The rows of order from now on; the view starts over.
    void Show(BookOrder order);
    const BookOrder* order() const { return order_ ? &*order_ : nullptr; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::optional<BookOrder> order_;
};

} // namespace tallyfold
