#pragma once

// The XML namespace of every document the client sends (S3 API version 2006-03-01).
inline constexpr char kS3XmlNamespace[] = "http://s3.amazonaws.com/doc/2006-03-01/";
