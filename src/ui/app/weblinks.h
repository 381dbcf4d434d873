#pragma once

// Web pages the Help menu opens in the user's browser.
namespace WebLinks {

inline constexpr char kR2Documentation[] = "https://developers.cloudflare.com/r2/";
inline constexpr char kDashboardR2Overview[] =
    "https://dash.cloudflare.com/?to=/:account/r2/overview";

} // namespace WebLinks
