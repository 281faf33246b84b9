// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "translation/ExchangeError.h"

#include <QObject>

Q_DECLARE_METATYPE(TExchangeFailure)

class TExchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void scriptedServerRecordsAndAnswers();

    void formEncode_data();
    void formEncode();
    void translationOfAnswer_data();
    void translationOfAnswer();
    void decodeEscapes_data();
    void decodeEscapes();
    void decodeEscapesFails_data();
    void decodeEscapesFails();
    void decodeEntities_data();
    void decodeEntities();
    void decodeEntitiesFails_data();
    void decodeEntitiesFails();
    void translationFromUtf8_data();
    void translationFromUtf8();
    void failureText_data();
    void failureText();
    void cookieJar_data();
    void cookieJar();
    void cookieDate_data();
    void cookieDate();

    void sendsExactRequest();
    void queryGoesOutByteForByte();
    void hostComesFromTheEnvironment();
    void answerFraming_data();
    void answerFraming();
    void failingStatus_data();
    void failingStatus();
    void decodingFailureLeavesItem_data();
    void decodingFailureLeavesItem();
    void translationPageRoundTrips();
    void followsRedirect_data();
    void followsRedirect();
    void fifteenthRedirectFails_data();
    void fifteenthRedirectFails();
    void refusesRedirectToOtherSchemes_data();
    void refusesRedirectToOtherSchemes();
    void cookiesSurviveRedirectsAndExchanges();
    void everyExchangeStartsOnNewConnection();
    void stalledServerTimesOut_data();
    void stalledServerTimesOut();
    void refusedConnectionFails();
    void connectTimeoutFails();
    void unverifiedCertificateFails();
    void timerFiresWhileAnExchangeStalls();

    // Answers without a translation, Retry-After, the bounds of an exchange
    // (BoundedExchangeTests.cpp).
    void answerWithoutTranslationFails_data();
    void answerWithoutTranslationFails();
    void retryAfterValue_data();
    void retryAfterValue();
    void retryAfterTravelsWithTheFailure_data();
    void retryAfterTravelsWithTheFailure();
    void trickleEndsAtTheDeadline();
    void redirectsShareTheDeadline();
    void answerBeyondTheLimitFails_data();
    void answerBeyondTheLimitFails();

    // Several GETs at once, their ends and cancels (InFlightTests.cpp).
    void severalGetsEachOnTheirOwnConnection();
    void manyGetsAtOnce_data();
    void manyGetsAtOnce();
    void failureEndsOnlyItsGet();
    void doneMayStartAndCancelGets();
    void cancelEndsAStalledGet();
};
