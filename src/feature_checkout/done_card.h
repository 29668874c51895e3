#pragma once
// How the done card or done page closed, as the charge's caller hears it.

namespace kavro {

enum class DoneCardResult {
  notYet,   // closed without clearing the sale's table
  cleared,  // the sale's table was cleared from the view
};

}  // namespace kavro
