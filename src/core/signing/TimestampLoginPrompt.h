#pragma once
// What a front end implements to ask for the login a time-stamp server wants (it answered
// HTTP 401): the window's small dialog, the terminal's prompt. The login is kept in memory for
// the run only, never in config.ini nor in a log.

#include <QString>

class TimestampLoginPrompt
{
public:
    virtual ~TimestampLoginPrompt() = default;
    // Asks for the user and password of `server` (shown without its own login part). False
    // when the user gave none (cancelled, or nothing to read).
    virtual bool askLogin(const QString& server, QString& user, QString& password) = 0;
};
