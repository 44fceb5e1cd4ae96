// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/BookOrderModel.h"

namespace tallyfold {

// Serves the rows of one held order to a view: each replacement is wrapped in a model reset, and
// until the first one the model has no rows.
void BookOrderModel::Show(BookOrder order)
{
    beginResetModel();
    order_ = std::move(order);
    endResetModel();
}

int BookOrderModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !order_ ? 0 : order_->RowCount();
}

QVariant BookOrderModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !order_ || !index.isValid())
        return {};
    return order_->Row(index.row());
}

} // namespace tallyfold
