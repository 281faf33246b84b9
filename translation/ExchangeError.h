#pragma once

#include "base/Errors.h"

// A failed web exchange: connection, time-out, HTTP status, TLS, or an answer that cannot be
// decoded. The run swallows it and tries the same item again.
class EExchangeError : public EQuillbridgeError
{
public:
    using EQuillbridgeError::EQuillbridgeError;
};
