// Persian texts keep the zero-width non-joiner (U+200C) where Persian writing has it: a word that
// needs one and shows without it renders as a different, wrongly joined word.

#include "generated/intl/messages_all.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

namespace korvel::intl {
namespace {

constexpr QChar kZwnj(0x200C);

// Every catalogue text written in Persian script, with the key it belongs to.
std::vector<std::pair<std::string, QString>> persianTexts() {
  static const QRegularExpression arabicScript(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
  std::vector<std::pair<std::string, QString>> out;
  for (const MessageLookup* table : {&messagesFa(), &messagesEn()}) {
    for (int i = 0; i < table->size(); ++i) {
      const Message* m = table->message(i);
      if (!m) continue;
      // The form validators' texts keep the exact Persian wording they have always shown.
      if (std::string_view(messageKeys()[size_t(i)].key) == "fieldValueIsInvalid") continue;
      QString text;
      for (const QString& p : m->pieces()) text += p + u' ';
      if (text.contains(arabicScript)) out.emplace_back(std::string(messageKeys()[size_t(i)].key), text);
    }
  }
  return out;
}

// A letter of a Persian word (the non-joiner counts as part of the word).
const QString kLetter = QStringLiteral("[\\x{0621}-\\x{065F}\\x{0670}-\\x{06D3}\\x{200C}]");

QRegularExpression wordStarting(const QString& pattern) {
  return QRegularExpression(QStringLiteral("(?<!%1)(%2)").arg(kLetter, pattern));
}

void expectNoMatch(const QRegularExpression& re, const char* what) {
  ASSERT_TRUE(re.isValid()) << re.errorString().toStdString();
  for (const auto& [key, text] : persianTexts()) {
    const auto m = re.match(text);
    EXPECT_FALSE(m.hasMatch()) << key << ": " << what << " \"" << m.captured(0).toStdString() << "\" in \""
                               << text.toStdString() << "\"";
  }
}

TEST(PersianOrthographyTest, VerbPrefixesMiAndNemiAreNotJoinedToTheVerb) {
  // می or نمی followed straight by a verb stem (میشود, نمیتوانید, میکند...); words that merely begin
  // with these letters (میانگین, میزان, میلادی) have no such stem after them.
  expectNoMatch(wordStarting(QStringLiteral("ن?می(?:شو|شد|توان|خواه|کن|کرد|ده|دار|باش|بایست|رو[دن]|گیر|گرد|آی|یاب|بین|"
                                            "ماند|گذار|ساز|زن|پذیر|رس|فرست|نویس|گوی|تون)")),
                "joined verb prefix");
}

TEST(PersianOrthographyTest, SuffixesAfterASilentHeStandApart) {
  // داده‌ها, صفحه‌ای, همه‌ی: a final ه never joins the suffix that follows it.
  expectNoMatch(QRegularExpression(QStringLiteral("هها")), "suffix joined to a final he");
  expectNoMatch(wordStarting(QStringLiteral("(?:صفحه|نسخه|داده|گزینه|همه|اجازه|ارائه|تجربه|نحوه|ادامه|برنامه)"
                                            "(?:ای|ی|ها|های|هایی)(?!%1)")
                                 .arg(kLetter)),
                "suffix joined to a word ending in a silent he");
  // A sounded final h takes the indefinite ی directly (دستگاهی) but still not the plural.
  expectNoMatch(wordStarting(QStringLiteral("(?:دستگاه|گروه|ماه)(?:ها|های|هایی)(?!%1)").arg(kLetter)),
                "plural joined to a word ending in h");
}

TEST(PersianOrthographyTest, PluralAndComparativeSuffixesStandApartAfterJoiningLetters) {
  // چک‌ها, فایل‌ها, کوچک‌تر: after a letter that joins forward, a joined suffix changes the word's shape.
  expectNoMatch(wordStarting(QStringLiteral("(?:چک|فایل|گزارش|پیام|ستون|جدول|ردیف|روش|قالب|فرمت|فرمول|تلاش|عملیات|دسترسی|"
                                            "سال|تاریخ|آن|این|تصویر|عکس)(?:ها|های|هایی|هایتان|هاست)(?!%1)")
                                 .arg(kLetter)),
                "plural suffix joined to its noun");
  expectNoMatch(wordStarting(QStringLiteral("(?:کوچک|بزرگ|سریع|ساده|پراستفاده)(?:تر|ترین)(?!%1)").arg(kLetter)),
                "comparative joined to its adjective");
}

TEST(PersianOrthographyTest, CompoundWordsKeepTheirNonJoiner) {
  const QStringList compounds = {
      QStringLiteral("همگام‌سازی"), QStringLiteral("پشتیبان‌گیری"), QStringLiteral("رأس‌گیری"), QStringLiteral("پیش‌فرض"),
      QStringLiteral("پس‌زمینه"),   QStringLiteral("به‌روز"),       QStringLiteral("آزمایش‌کننده"), QStringLiteral("مکان‌نما"),
      QStringLiteral("زمان‌بر"),    QStringLiteral("شده‌اند"),      QStringLiteral("ارسال‌شده"),  QStringLiteral("ثبت‌شده"),
      QStringLiteral("ذخیره‌شده"),  QStringLiteral("تست‌شده"),      QStringLiteral("دعوت‌شده"),   QStringLiteral("گم‌شدن"),
      QStringLiteral("جمع‌آوری"),
  };
  for (const QString& c : compounds) {
    ASSERT_TRUE(c.contains(kZwnj)) << c.toStdString();
    QString joined = c;
    joined.remove(kZwnj);
    expectNoMatch(wordStarting(QRegularExpression::escape(joined)), "compound without its non-joiner");
  }
}

TEST(PersianOrthographyTest, NonJoinersOnlyStandBetweenTwoLetters) {
  // A stray non-joiner beside a blank, a digit or a punctuation mark, or a doubled one, is a typing slip.
  const QRegularExpression stray(QStringLiteral("(?<!%1)\\x{200C}|\\x{200C}(?!%1)|\\x{200C}\\x{200C}")
                                     .arg(QStringLiteral("[\\x{0621}-\\x{065F}\\x{0670}-\\x{06D3}]")));
  expectNoMatch(stray, "stray non-joiner");
  // The restored texts do hold them: the common words above are there with their non-joiners.
  int withZwnj = 0;
  for (const auto& [key, text] : persianTexts()) withZwnj += text.contains(kZwnj) ? 1 : 0;
  EXPECT_GT(withZwnj, 80);
}

}  // namespace
}  // namespace korvel::intl
