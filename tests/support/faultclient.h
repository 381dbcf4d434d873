#pragma once

#include "core/s3/r2client.h"

#include <memory>

class FaultServer;

// A client of the code under test pointed at a fault server, with retry pauses that take no time.
std::unique_ptr<R2Client> faultClient(const FaultServer &server,
                                      R2Client::PartSizes partSizes = R2Client::PartSizes{});
