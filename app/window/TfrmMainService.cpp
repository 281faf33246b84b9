// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own translation service: started when the user names no page and nothing answers
// on the default one, so that Translate works straight after install; ended with the window.

#include "window/TfrmMain.h"

#include <QComboBox>
#include <QLabel>
#include <QStatusBar>

void TfrmMain::CreateServicePanel()
{
    sbService = new QLabel(sbStatus);
    sbService->setObjectName(QStringLiteral("sbService"));
    // A long list of pairs gives way to the run's message; the tool tip keeps it whole.
    sbService->setMinimumWidth(1);
    sbStatus->addWidget(sbService);
}

void TfrmMain::StartLocalService(const TLocalServiceSetting& setting)
{
    // Told from the event loop, never from inside Start.
    FLocalService = std::make_unique<TLocalService>(setting, [this] { LocalServiceChanged(); });
    FLocalService->Start();
}

void TfrmMain::LocalServiceChanged()
{
    switch (FLocalService->State()) {
    case TLocalService::TState::DefaultAnswers:
    case TLocalService::TState::Listening:
        // The runs go there from now on; the destination list's marks follow its pairs.
        FSession->SetServiceHost(FLocalService->Host());
        FSession->AskEnginePairs();
        break;
    case TLocalService::TState::Failed:
        // The pairs of the failed service are no longer true.
        FSession->AskEnginePairs();
        break;
    case TLocalService::TState::Probing:
    case TLocalService::TState::Starting:
    case TLocalService::TState::Stopped:
        break;
    }
    ShowLocalService();
}

void TfrmMain::ShowLocalService()
{
    if (!FLocalService)
        return;
    QString text;
    QString tip;
    switch (FLocalService->State()) {
    case TLocalService::TState::Starting:
        text = tr("Starting the local service…");
        break;
    case TLocalService::TState::Listening:
        text = LocalServiceText(FSession->EnginePairs(), FLocalService->Host(),
                                cbSourceLanguage->currentIndex());
        tip = tr("%1 (quillbridge-service on %2, ended when the window closes)")
                  .arg(text, FLocalService->Host());
        break;
    case TLocalService::TState::Failed:
        text = tr("Local service failed: %1").arg(FLocalService->Problem());
        break;
    case TLocalService::TState::Probing:
    case TLocalService::TState::DefaultAnswers:
    case TLocalService::TState::Stopped:
        break;
    }
    sbService->setText(text);
    sbService->setToolTip(tip.isEmpty() ? text : tip);
}

void TfrmMain::StopLocalService()
{
    if (FLocalService)
        FLocalService->Stop();
}
