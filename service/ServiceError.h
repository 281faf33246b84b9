// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Errors.h"

// A request the service answers with an error status: 4xx when the request itself is at fault
// (malformed query, text over the limit, a pair the engine does not offer), 5xx when the engine
// failed and the same request may succeed later. The message is the short reason sent in the
// answer body and written to the log; it never carries a secret.
class EServiceError : public EQuillbridgeError
{
public:
    EServiceError(int status, QString reason)
        : EQuillbridgeError(std::move(reason)), FStatus(status)
    {
    }
    int Status() const noexcept { return FStatus; }

private:
    int FStatus;
};
