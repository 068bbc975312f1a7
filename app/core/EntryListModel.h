#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace kv
{

// Shows the entry list (entry lines, code-page bytes) as "• " and the description only: the user
// ID, password, script and target that follow in each line never reach the view, so they cannot
// be rendered, elided into view or scrolled to. The lines stay owned by the caller.
class EntryListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit EntryListModel(const std::vector<std::string> &lines, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The lines changed in any way: the view shows them afresh.
    void reload();

    // What the list shows for one entry line.
    static QString displayText(const std::string &entryLine);

private:
    const std::vector<std::string> &m_lines;
};

} // namespace kv
