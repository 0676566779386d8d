#pragma once
// A clean HOME, preferences and workspace manager per test, and helpers to run the manager's
// asynchronous operations to their end.
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "workspace/workspace_manager.h"
#include "workspace_model/workspace_paths.h"
#include "database/app_database.h"
#include "support/temp_home.h"

namespace korvel::test {

namespace detail {
template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::optional<T> *value, std::exception_ptr *error, bool *done,
                         QEventLoop *loop)
{
    try {
        value->emplace(co_await task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
inline QCoro::Task<void> settle(QCoro::Task<void> task, std::optional<bool> *value, std::exception_ptr *error,
                                bool *done, QEventLoop *loop)
{
    try {
        co_await task;
        value->emplace(true);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
} // namespace detail

// Runs a task to its end on a nested event loop and hands back its value or rethrows its error
// (QCoro::waitFor never returns when the task fails).
template <typename T>
T await(QCoro::Task<T> task)
{
    QEventLoop loop;
    using Slot = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Slot> value;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::settle(std::move(task), &value, &error, &done, &loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// The error text of an operation that must fail.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    ADD_FAILURE() << "expected the operation to fail";
    return QString();
}

// The error text of an operation, or "" when it succeeded.
template <typename T>
QString failureOrEmpty(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

class WorkspaceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        WorkspaceManager::hooks() = {};
    }
    void TearDown() override
    {
        // The hooks of a test capture its locals, which are gone by now.
        WorkspaceManager::hooks() = {};
        WorkspaceManager::release();
        QCoreApplication::processEvents();
    }

    WorkspaceManager &boot() { return *await(WorkspaceManager::bootstrapApp()); }

    // Lets queued events (the manager's broadcasts) arrive.
    static void drainEvents()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    static QString raw(const QString &key)
    {
        const auto v = KorvelPreference::store().getString(key);
        return v.value_or(QString());
    }

    TempHome home;
};

} // namespace korvel::test
