/*
 * Presents a caller's vector of entry lines to Qt list views, one row per line. The vector is held
 * by reference and must outlive the model, and each line is decoded when asked for, so nothing is
 * cached.
 */
#include "core/EntryListModel.h"

#include "store/Cp1252.h"
#include "store/EntryLine.h"

namespace kv
{

EntryListModel::EntryListModel(const std::vector<std::string> &lines, QObject *parent)
    : QAbstractListModel(parent)
    , m_lines(lines)
{
}

int EntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant EntryListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(m_lines.size()))
        return {};
    return displayText(m_lines[std::size_t(index.row())]);
}

void EntryListModel::reload()
{
    // The empty pair suffices: the reset makes views ask rowCount() and data() again.
    beginResetModel();
    endResetModel();
}

QString EntryListModel::displayText(const std::string &entryLine)
{
    const std::string description = entryline::decode(entryLine).description;
    return QString::fromStdString(
        cp1252::toUtf8(std::string { cp1252::kBullet } + ' ' + description));
}

} // namespace kv
