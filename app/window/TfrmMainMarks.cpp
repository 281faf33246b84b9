// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/CatalogueCheck.h"
#include "translation/ReviewMarks.h"
#include "window/TfrmMain.h"
#include "window/TPoEditor.h"
#include "window/TReviewIndicators.h"
#include "window/TReviewMargin.h"

#include <QLabel>
#include <QStatusBar>

void TfrmMain::CreateReviewMarks()
{
    for (TPoEditor* editor : {seSource, seDestination}) {
        auto* margin = new TReviewMargin(*editor);
        margin->setObjectName(editor->objectName() + QStringLiteral("Marks"));
        (editor == seSource ? FSourceMargin : FDestinationMargin) = margin;
        auto* indicators = new TReviewIndicators(*editor);
        indicators->setObjectName(editor->objectName() + QStringLiteral("Indicators"));
    }
    // The problems named belong to the text that was saved: a new text has none of them yet.
    connect(seDestination, &TPoEditor::TextReplaced, this, [this] { ShowCheck({}); });
}

void TfrmMain::CreateCheckPanel()
{
    sbCheck = new QLabel(sbStatus);
    sbCheck->setObjectName(QStringLiteral("sbCheck"));
    // A long message shares the bar with the command's message rather than pushing it away;
    // the whole of it is one hover away.
    sbCheck->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    sbCheck->hide();
    sbStatus->addWidget(sbCheck, 1);
}

TReviewMargin& TfrmMain::MarginOf(const TPoEditor& editor) const
{
    return &editor == seSource ? *FSourceMargin : *FDestinationMargin;
}

QString TfrmMain::MarkTextAt(const TPoEditor& editor, int line) const
{
    return MarginOf(editor).TextAt(line);
}

void TfrmMain::ShowRunMarks()
{
    FDestinationMargin->SetMarks(TReviewMargin::TGroup::Run, RunReviewMarks(Run()));
}

void TfrmMain::CheckSavedDestination()
{
    // The file is written whatever msgfmt -c would say of it: the translator sees what to mend,
    // on the lines it names, and saves again.
    const QList<TCatalogueProblem> problems =
        CheckCatalogue(seDestination->Utf8LinesView(), Documents().FDestinationFileName);
    ShowCheck(problems);
}

void TfrmMain::ShowCheck(const QList<TCatalogueProblem>& problems)
{
    TReviewMarks marks;
    for (const TCatalogueProblem& problem : problems)
        if (problem.Line >= 0)
            marks.push_back({problem.Line, TReviewMarkKind::Problem, problem.Message});
    FDestinationMargin->SetMarks(TReviewMargin::TGroup::Problem, marks);
    const QString text = CatalogueProblemsText(problems);
    sbCheck->setText(text);
    sbCheck->setToolTip(text);
    sbCheck->setVisible(!text.isEmpty());
}
