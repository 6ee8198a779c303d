/*
 * Checks that FormData writes fields in the order added, joined by ampersands, and that its size
 * matches its text.
 */
#include "net/FormData.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(FormDataTest, AddedFieldsGoOutInTheOrderAdded) {
  FormData form;
  form.AddField(String("PostType"), String("Check"));
  form.AddField(String("Host Name"), String("vm"));
  form.AddField(String("A"), String("1"));
  const Buffer text = form.ToBuffer();
  const std::string sent(reinterpret_cast<const char*>(text.Data()), text.Length());
  const size_t post = sent.find("PostType=Check");
  // Only the start of the second name is searched, so the way its space is written does not
  // matter.
  const size_t host = sent.find("Host");
  const size_t a = sent.find("&A=1");
  ASSERT_NE(post, std::string::npos) << sent;
  EXPECT_EQ(post, 0u) << sent;
  EXPECT_LT(post, host) << sent;
  EXPECT_LT(host, a) << sent;
  EXPECT_EQ(form.GetSize(), text.Length());
  EXPECT_TRUE(form.GetPairs().Find(String("Host Name")).GetValue() == "vm");
  // A form of pairs still measures its own text.
  AttributeList pairs;
  pairs.Add(String("k"), String("v"));
  // The text k=v is 3 bytes.
  EXPECT_EQ(FormData(pairs).GetSize(), 3u);
}

}  // namespace
}  // namespace kw
