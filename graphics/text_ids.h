// The slots of the string table that the code asks for by name. Slots 81..119
// hold the PictureRefs of the identity pictures of the same numbers (their words
// are drawn in the pictures); slots 120 on come from "strings.txt".
#pragma once

// ---- pictures: the high-score board and the statistics ----
constexpr int kTextHighScoresTitle = 83;
constexpr int kTextAgainstClockTitle = 84;
constexpr int kTextBoardLevelLabel = 85;
// The heading, then the labels of the rows in order.
constexpr int kTextStatsTitle = 90;
constexpr int kTextStatsShots = 91;
constexpr int kTextStatsHits = 92;
constexpr int kTextStatsAccuracy = 93;
constexpr int kTextStatsScore = 94;
constexpr int kTextStatsTimeLeft = 95;
constexpr int kTextStatsTime = 96;

// ---- pictures: the info panel's messages, each line a picture ----
constexpr int kTextGetReadyLeft = 86;
constexpr int kTextGetReadyRight = 87;
constexpr int kTextRoundOverLeft = 88;
constexpr int kTextRoundOverRight = 89;
constexpr int kTextWinner = 100;
constexpr int kTextGameOver = 101;
constexpr int kTextTimeUpHeading = 102;
constexpr int kTextTimeUpFirstLine = 103;
constexpr int kTextTimeUpSecondLine = 104;
constexpr int kTextGetReadyHint = 105;
constexpr int kTextPaused = 106;
constexpr int kTextAllClearHeading = 107;
constexpr int kTextAllClearFirstLine = 108;
constexpr int kTextAllClearSecondLine = 109;

// ---- from the file: captions of the dialogs ----
constexpr int kTextNameEntryTitle = 120;
constexpr int kTextHighScoreFormTitle = 121;
constexpr int kTextInternetChatTitle = 129;
constexpr int kTextHighScoreServerTitle = 150;
constexpr int kTextLobbyTitle = 153;
constexpr int kTextSearchHostTitle = 155;
constexpr int kTextSearchingTitle = 159;
constexpr int kTextConnectingTitle = 160;
constexpr int kTextHostGameTitle = 165;
constexpr int kTextNetOptionsTitle = 169;

// ---- from the file: the high-score form's score labels ----
constexpr int kTextCampaignScore = 122;
constexpr int kTextAgainstClockScore = 123;

// ---- from the file: the host list's column headers ----
constexpr int kTextHostListGame = 138;
constexpr int kTextLevel = 140;  // the host list's column and the high-score board's label
constexpr int kTextHostListDelay = 141;
constexpr int kTextHostListPlayers = 142;
constexpr int kTextHostListHost = 143;

// ---- from the file: lines of the chats and the host list ----
constexpr int kTextCameIn = 144;   // after a player's name
constexpr int kTextWentOut = 145;  // after a player's name
constexpr int kTextServerSays = 146;
constexpr int kTextGameFull = 147;
constexpr int kTextConnectionFailed = 148;
constexpr int kTextNobodyAnswered = 158;
constexpr int kTextPeerTooSlow = 186;
constexpr int kTextNoScoreServer = 151;

// ---- from the file: the network options' choices ----
constexpr int kTextShortRound = 171;
constexpr int kTextLongRound = 172;
constexpr int kTextSlowHens = 174;
constexpr int kTextFastHens = 175;
constexpr int kTextFewHens = 178;
constexpr int kTextSomeHens = 179;
constexpr int kTextManyHens = 180;

// ---- from the file: the info panel's rendered lines ----
constexpr int kTextNextRound = 149;
constexpr int kTextWaitingForPlayers = 161;

// The loading screen's caption: picture 26, whatever the file says.
constexpr int kTextLoadingCaption = 185;
