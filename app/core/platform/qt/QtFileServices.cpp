#include "core/platform/qt/QtFileServices.h"

#include <QFileInfo>
#include <QSaveFile>

namespace kv {

namespace {

QString toQt(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

class SaveFileWriter : public AtomicWriter {
public:
    explicit SaveFileWriter(const std::filesystem::path &path) : m_file(toQt(path))
    {
        const bool isNew = !QFileInfo::exists(toQt(path));
        if (!m_file.open(QIODevice::WriteOnly)) {
            m_error = m_file.errorString().toStdString();
            if (m_error.empty())
                m_error = "the file cannot be created";
            return;
        }
        // QSaveFile gives an existing file's permissions to its replacement; a new file would
        // get the umask's, so it is narrowed to the owner before any byte is written.
        if (isNew && !m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            fail("its permissions cannot be set to owner-only");
    }

    bool write(std::string_view bytes) override
    {
        if (!m_error.empty())
            return false;
        if (m_file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
            fail(m_file.errorString().toStdString());
            return false;
        }
        return true;
    }

    bool commit() override
    {
        if (!m_error.empty())
            return false;
        if (!m_file.commit()) {
            m_error = m_file.errorString().toStdString();
            if (m_error.empty())
                m_error = "the new file cannot replace the old one";
            return false;
        }
        return true;
    }

    std::string errorString() const override { return m_error; }

private:
    void fail(const std::string &reason)
    {
        m_error = reason.empty() ? "write failed" : reason;
        m_file.cancelWriting();
    }

    QSaveFile m_file;
    std::string m_error;
};

} // namespace

bool QtFileServices::pathExists(const std::filesystem::path &path)
{
    return QFileInfo::exists(toQt(path));
}

bool QtFileServices::isOrdinaryFile(const std::filesystem::path &path)
{
    return QFileInfo(toQt(path)).isFile();
}

std::unique_ptr<AtomicWriter> QtFileServices::beginAtomicWrite(const std::filesystem::path &path)
{
    return std::make_unique<SaveFileWriter>(path);
}

bool QtFileServices::removeFile(const std::filesystem::path &path)
{
    return QFile::remove(toQt(path));
}

} // namespace kv
