#pragma once

// The location of a data source or a web resource, parsed into its parts:
//
//   URL location("http://h:8080/a/b.c");   // scheme HTTP, host h, port 8080,
//                                          // path a/b.c, directory a/
//   URL file("/var/lib/kw/x.kwl");         // local: path as given
//
// The name/value pairs of a query are kept as the text they were given in,
// so a request target and ToString carry them unchanged (an AttributeList
// would sort them and drop repeated names); GetQueryPairs reads them.

#include "foundation/Object.h"
#include "foundation/String.h"
#include "net/Port.h"
#include "serialization/AttributeList.h"

namespace kw {

class URL : public Object {
 public:
  URL() = default;
  // Parses text; an empty text gives an empty URL.
  explicit URL(const String& text);
  // Copies carry every part except stem and extension. The directory is
  // carried unexpanded, so a copy never throws; GetDirectory expands it.
  URL(const URL& other);
  URL& operator=(const URL& other);
  URL* Clone() const override { return new URL(*this); }

  // The directory with environment references expanded (ExpandEnvironment).
  String GetDirectory() const { return ExpandEnvironment(); }
  String GetPath() const { return path_; }
  String GetStem() const { return stem_; }
  String GetExtension() const { return extension_; }
  String GetScheme() const { return scheme_; }
  String GetHost() const { return host_; }
  String GetRawQuery() const { return rawQuery_; }
  Port GetPort() const { return port_; }
  // The query pairs read with the "QueryStringParser" (sorted, the first of
  // a repeated name kept).
  AttributeList GetQueryPairs() const;

  void SetPath(const String& path) { path_ = path; }
  void SetRawQuery(const String& query) { rawQuery_ = query; }
  // Stored in upper case.
  void SetScheme(const String& scheme);
  void SetHost(const String& host) { host_ = host; }
  void SetPort(const Port& port) { port_ = port; }
  // Replaces the pair text with the "QueryStringParser" text of pairs.
  void SetQueryPairs(const AttributeList& pairs);

  bool IsHTTP() const { return scheme_ == "HTTP" || scheme_ == "HTTPS"; }
  bool IsExec() const { return scheme_ == "EXEC"; }
  bool IsLocalDir() const { return scheme_ == "LOCALDIR"; }
  bool IsNetwork() const { return scheme_ == "NETWORK"; }
  // The text began with "/" or "\".
  bool IsLocal() const { return local_; }

  // "/" + path, then "?" + raw query and "?" + the query pairs when present.
  String GetRequestTarget() const;
  // The request target for a local URL; otherwise scheme://host[:port][/path]
  // followed by the query parts. The port is left out only when it is 0 and
  // the scheme's default is 0 too, so the text reads back to the same port.
  String ToString() const;
  // The directory with one "%NAME%" reference replaced by the environment
  // variable NAME; a missing variable throws ItemNotFoundException.
  String ExpandEnvironment() const;

  // The port a scheme uses when none is given (compared in lower case).
  static Port DefaultPort(const String& scheme);

 private:
  void Parse(String text);
  String QuerySuffix() const;

  String directory_;
  String path_;
  String stem_;
  String extension_;
  String scheme_;
  String host_;
  String rawQuery_;
  String queryPairs_;
  Port port_;
  bool local_ = false;
};

}  // namespace kw
