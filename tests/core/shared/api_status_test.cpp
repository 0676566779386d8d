/*
 * Checks ApiStatus, a value that is idle, loading, success with a result, or failure with an
 * optional FailureModel. The tests cover equality and hashing, reading the value, dispatch to one
 * handler per state through when and maybeWhen, and the debug text form.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QSet>

#include "shared/api_status.h"

using namespace korvel;

TEST(ApiStatus, EqualityFollowsVariantResultAndMessageIdentity)
{
    using S = ApiStatus<QList<int>>;
    EXPECT_EQ(S::success({1, 2}), S::success({1, 2}));
    EXPECT_NE(S::success({1, 2}), S::success({2, 1}));
    EXPECT_EQ(S::loading(), S::loading());
    EXPECT_NE(S::idle(), S::loading());
    // QSet equality ignores order, so two successes compare through their result type's own
    // operator==.
    EXPECT_EQ(ApiStatus<QSet<int>>::success({1, 2}), ApiStatus<QSet<int>>::success({2, 1}));

    // Two failures with equal texts are different objects, so they differ.
    const S first = S::failure(FailureModel(QStringLiteral("x")));
    const S second = S::failure(FailureModel(QStringLiteral("x")));
    EXPECT_NE(first, second);
    const S copy = first;
    EXPECT_EQ(copy, first);
    EXPECT_EQ(copy.hash(), first.hash());
    EXPECT_EQ(S::success({3}).hash(), S::success({3}).hash());
}

TEST(ApiStatus, AccessorsAndDispatch)
{
    using S = ApiStatus<int>;
    EXPECT_EQ(S::loading().valueOrNull(), std::nullopt);
    EXPECT_EQ(S::idle().valueOrNull(), std::nullopt);
    EXPECT_EQ(S::failure().valueOrNull(), std::nullopt);
    EXPECT_EQ(S::success(4).valueOrNull(), 4);
    EXPECT_FALSE(S::success(4).isLoading());
    EXPECT_TRUE(S::loading().isLoading());

    // when takes one handler per state in the order idle, loading, success, failure. The failure
    // handler gets a pointer that is null when no FailureModel was given.
    const auto describe = [](const S &s) {
        return s.when<QString>([] { return QStringLiteral("idle"); }, [] { return QStringLiteral("loading"); },
                               [](const int &v) { return QString::number(v); },
                               [](const FailureModel *m) { return m ? m->message() : QStringLiteral("none"); });
    };
    EXPECT_EQ(describe(S::success(7)), QStringLiteral("7"));
    EXPECT_EQ(describe(S::failure(FailureModel(QStringLiteral("bad")))), QStringLiteral("bad"));
    EXPECT_EQ(describe(S::failure()), QStringLiteral("none"));
    EXPECT_EQ(describe(S::idle()), QStringLiteral("idle"));

    // maybeWhen takes orElse first, then optional handlers in the same order. An empty {} slot
    // falls through to orElse, so idle returns 0 while loading returns 1.
    const auto orElse = [] { return 0; };
    EXPECT_EQ(S::loading().maybeWhen<int>(orElse, {}, [] { return 1; }), 1);
    EXPECT_EQ(S::idle().maybeWhen<int>(orElse, {}, [] { return 1; }), 0);
    EXPECT_EQ(S::success(9).maybeWhen<int>(orElse, {}, {}, [](const int &v) { return v; }), 9);
}

TEST(ApiStatus, TextForm)
{
    EXPECT_EQ(ApiStatus<int>::idle().toString(), QStringLiteral("ApiStatus<int>.idle()"));
    EXPECT_EQ(ApiStatus<QString>::success(QStringLiteral("ok")).toString(),
              QStringLiteral("ApiStatus<QString>.success(result: ok)"));
    EXPECT_EQ(ApiStatus<int>::failure(FailureModel(QStringLiteral("no"))).toString(),
              QStringLiteral("ApiStatus<int>.failure(message: FailureModel(no))"));
}
