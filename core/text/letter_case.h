// Whether a text comparison tells ASCII capitals from small letters.
//
// Ignore folds only 'A'..'Z' onto 'a'..'z', on every compared byte (the second
// byte of a GBK character included); every other byte compares exactly.
#pragma once

namespace lumvar::text {

enum class LetterCase { Exact, Ignore };

}  // namespace lumvar::text
