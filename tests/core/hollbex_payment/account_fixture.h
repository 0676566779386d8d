#pragma once
// A private home with a workspace manager, the account backend in memory with one team (an
// owner, an admin and a plain member limited to one device), the settings pointed at it and the
// account facade started, as at the start of the application.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "account/secret_store.h"
#include "core/workspace/workspace_test_support.h"
#include "hollbex_payment/korvel_hollbex_payment.h"
#include "hollbex_payment/team_repo.h"
#include "support/fake_account.h"
#include "support/fake_backend.h"

namespace korvel::test {

inline const QString ownerMobile = QStringLiteral("989121111111");
inline const QString adminMobile = QStringLiteral("989122222222");
inline const QString memberMobile = QStringLiteral("989123333333");

class AccountFixture : public WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        SecretStore::shared().unload();
        ASSERT_TRUE(backend.start());
        pointAt(backend.baseUrl());
        ownerId = account.createTeam(QStringLiteral("t1"), QStringLiteral("Acme"), ownerMobile, QStringLiteral("Owner"));
        adminId = account.addMember(adminMobile, QStringLiteral("admin"), QStringLiteral("Admin"));
        memberId = account.addMember(memberMobile, QStringLiteral("member"), QStringLiteral("Member"), 1);
        boot();
        startAccount();
    }
    void TearDown() override
    {
        KorvelHollbexPayment::release();
        SecretStore::shared().unload();
        WorkspaceFixture::TearDown();
    }

    void startAccount()
    {
        KorvelHollbexPayment::setErrorPresenter([this](const QString &t, std::optional<int>) { toasts << t; });
        await(KorvelHollbexPayment::init());
    }
    // What a new process does: every in-memory state dropped, the preferences and secrets read again.
    void restart()
    {
        KorvelHollbexPayment::release();
        SecretStore::shared().unload();
        WorkspaceManager::release();
        QCoreApplication::processEvents();
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        // The backend address as the settings hold it (a write may not have reached the file).
        FakeAccount::pointSettingsAt(baseUrl);
        boot();
        startAccount();
    }
    // Where the settings send the account requests from now on (survives restart()).
    void pointAt(const QString &url)
    {
        baseUrl = url;
        FakeAccount::pointSettingsAt(url);
    }
    void signIn(const QString &mobile)
    {
        HollbexPaymentService &s = KorvelHollbexPayment::service();
        ASSERT_TRUE(await(s.generatePin(mobile)).isSuccess());
        const auto r = await(s.signInWithPin(mobile, FakeAccount::smsCode));
        ASSERT_TRUE(r.isSuccess()) << r.failure().joined().toStdString();
    }
    static KorvelHollbexPayment *facade() { return KorvelHollbexPayment::instance(); }
    static QString workspaceTeam() { return WorkspaceManager::instance().current()->teamId.value_or(QString()); }

    FakeBackend backend;
    FakeAccount account{backend};
    QString ownerId, adminId, memberId;
    QStringList toasts;
    TeamRepo repo;
    QString baseUrl;
};


} // namespace korvel::test
