#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

// A row's place in a table: its section and its row within the section. The default path points
// nowhere (both -1).
class IndexPath
{
public:
    constexpr IndexPath() = default;
    constexpr IndexPath(int section, int row) : section_(section), row_(row) {}
    static constexpr IndexPath forRow(int row, int section) { return IndexPath(section, row); }

    constexpr int section() const { return section_; }
    constexpr int row() const { return row_; }
    constexpr bool isValid() const { return section_ >= 0 && row_ >= 0; }

    // "s:<section> r:<row>", for logs.
    QString description() const;

    friend constexpr bool operator==(const IndexPath &a, const IndexPath &b)
    {
        return a.section_ == b.section_ && a.row_ == b.row_;
    }
    friend constexpr bool operator!=(const IndexPath &a, const IndexPath &b) { return !(a == b); }
    friend constexpr bool operator<(const IndexPath &a, const IndexPath &b)
    {
        return a.section_ != b.section_ ? a.section_ < b.section_ : a.row_ < b.row_;
    }
    friend size_t qHash(const IndexPath &path, size_t seed = 0) { return qHashMulti(seed, path.section_, path.row_); }

private:
    int section_ = -1;
    int row_ = -1;
};

Q_DECLARE_METATYPE(IndexPath)
