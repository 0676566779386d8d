/*
 * Checks the text forms of stored SQL values and the lookups by column name on a row.
 */
#include "model/sql_value.h"

#include <gtest/gtest.h>

using namespace korvel;

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

TEST(SqlValueText, RealsAlwaysReadAsReals)
{
    // Whole reals keep a trailing .0 so they read back as reals; 1e21 and 1e-7 switch to exponent
    // form while 1e20 and 0.000001 stay plain, and 0.1 + 0.2 keeps every digit needed to read back
    // the same double.
    const std::vector<std::pair<double, const char *>> cases{
        {0.0, "0.0"},         {-0.0, "-0.0"},    {1500000.0, "1500000.0"}, {2.5, "2.5"},
        {0.1 + 0.2, "0.30000000000000004"}, {1e21, "1e+21"}, {1e20, "100000000000000000000.0"},
        {1e-7, "1e-7"},       {0.000001, "0.000001"}, {-42.0, "-42.0"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(doubleText(value), QString::fromLatin1(text)) << text;
}

TEST(SqlValueText, EveryKindHasAPlainText)
{
    EXPECT_EQ(sqlValueText(std::monostate{}), "null");
    EXPECT_EQ(sqlValueText(qint64(-7)), "-7");
    EXPECT_EQ(sqlValueText(QString("a b")), "a b");
    EXPECT_EQ(sqlValueText(QByteArray(3, '\0')), "<blob 3 bytes>");

    auto names = std::make_shared<QStringList>(QStringList{"a", "b"});
    const SqlRow row(names, {qint64(1), std::monostate{}});
    EXPECT_EQ(row.integer(u"a"), 1);
    // A null reads as empty text; an unknown column gives nullptr from find but throws
    // std::out_of_range from operator[].
    EXPECT_EQ(row.text(u"b"), "");
    EXPECT_EQ(row.find(u"c"), nullptr);
    EXPECT_THROW(row[u"c"], std::out_of_range);
}
