// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class TRunTest : public QObject
{
    Q_OBJECT

private slots:
    // A real catalogue against a page that damages answers (DamageTests.cpp).
    void damagedAnswersNeverReachTheCatalogue_data();
    void damagedAnswersNeverReachTheCatalogue();

    // A real catalogue whose run leaves messages untranslated (LeftUntranslatedTests.cpp).
    void untranslatedItemsStayAsTheSourceHasThem_data();
    void untranslatedItemsStayAsTheSourceHasThem();

    // Every entry translated, retries, languages, engine, command states (tst_run.cpp).
    void translatesEveryEntry_data();
    void translatesEveryEntry();
    void emptyWorkListSkipsTheLoop();
    void retriesTheSameItem_data();
    void retriesTheSameItem();
    void languagesAreReadOnEveryPass();
    void engineShownWhenItChanges();
    void messageWithNulIsNotSent();
    void commandStatesFollowTheTexts_data();
    void commandStatesFollowTheTexts();
    void attemptLimitGivesUpItems();

    // Stop, close, edit or open during a request, and a stop from outside
    // (InterruptionTests.cpp).
    void interruptionDuringFirstRequest_data();
    void interruptionDuringFirstRequest();
    void stopWithUnreachableService_data();
    void stopWithUnreachableService();
    void closeDuringRunAbandonsIt();
    void stopFromOutsideEndsTheRunWithNotice();
    void stopEndsAStalledExchange();

    // The pass times and the estimate (EstimateTests.cpp).
    void itemTimesCoverEveryRun();
    void estimateText_data();
    void estimateText();
    void averageItemTime_data();
    void averageItemTime();

    // Several requests at once (InFlightTests.cpp).
    void severalInFlightGiveTheSameDestination_data();
    void severalInFlightGiveTheSameDestination();
    void interruptionWithSeveralInFlight_data();
    void interruptionWithSeveralInFlight();
    void failurePauseHoldsBackEverySlot_data();
    void failurePauseHoldsBackEverySlot();
    void attemptLimitWithSeveralInFlight();

    // What the host is told of failures, and the pause a server asks for (FailureTests.cpp).
    void retryAfterHoldsTheNextRequestBack_data();
    void retryAfterHoldsTheNextRequestBack();
    void failureShownUntilASuccess();

    // Plural entries and fuzzy marking on real catalogues (PluralRunTests.cpp).
    void realPluralCatalogues_data();
    void realPluralCatalogues();
    // A template (or a catalogue of another language) made into a catalogue of the destination
    // language: its header, its plural rule and forms (PluralRunTests.cpp).
    void templateToLanguage_data();
    void templateToLanguage();
    // The team's memory beside this machine's own (TeamMemoryRunTests.cpp).
    void teamMemoryUrlPasswords_data();
    void teamMemoryUrlPasswords();
    void unreachableTeamMemoryLeavesTheLocalOne_data();
    void unreachableTeamMemoryLeavesTheLocalOne();
    void teamMemoryGoneBeforeTheRun();

    // The translation memory before the engine (MemoryRunTests.cpp).
    void memoryFillsBeforeTheEngine();
    void memoryOnlySendsNothing_data();
    void memoryOnlySendsNothing();
    void memoryMatchesPluralEntriesWhole_data();
    void memoryMatchesPluralEntriesWhole();
    void memoryMarksWhatNeedsReview_data();
    void memoryMarksWhatNeedsReview();
    void memoryRefusesOtherPlaceholders();
    void memoryMarksSayWhatTheMemoryGave_data();
    void memoryMarksSayWhatTheMemoryGave();

    // The marks of a run's destination and of fuzzy entries (ReviewMarkTests.cpp).
    void runMarksSayWhereEachTranslationCameFrom_data();
    void runMarksSayWhereEachTranslationCameFrom();
    void refusalMarksSayWhatTheCheckFound_data();
    void refusalMarksSayWhatTheCheckFound();
    void stoppedRunMarksWhatItDidNotReach();
    void marksStandOnTheDestinationsMsgstrLines_data();
    void marksStandOnTheDestinationsMsgstrLines();
    void leftLinesAreMarked_data();
    void leftLinesAreMarked();
    void fuzzyEntryMarks();

    // The engines the page lists for its pairs, asked before a run (EnginePairsTests.cpp).
    void pairsListRead_data();
    void pairsListRead();
    void pseudoLocalisationQuestion_data();
    void pseudoLocalisationQuestion();
    void sessionAsksThePageForItsPairs_data();
    void sessionAsksThePageForItsPairs();
    void pairsOfAnUnreachablePageAreUnknown();
    void pairsAskedOnceAtATime();
    void slowPairsDoNotDelayARun();
    void closeDropsThePairsQuestion();

    void catalogueToOtherLanguage_data();
    void catalogueToOtherLanguage();
    void realTemplateToRussian();
    void pluralEntriesFilledWholeOrLeftWhole_data();
    void pluralEntriesFilledWholeOrLeftWhole();
};
