#pragma once

// The request methods the HTTP client sends.

namespace kw {

enum HTTP_REQUEST_TYPE { GET = 0, POST = 1 };

// "POST" for any non-zero type, else "GET".
inline const char* MethodText(int type) { return type != 0 ? "POST" : "GET"; }

}  // namespace kw
