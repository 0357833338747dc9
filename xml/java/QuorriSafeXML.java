// The XML readers of every document a transformation reads: the stylesheet,
// the input, and what doc(), document(), xsl:include and xsl:import load.
// They keep to the rules the native XML parsers of the program keep to:
//
// - nothing is ever fetched over the network: an entity, a DTD or a document
//   that is not a local file is refused with the text the native validator
//   uses, and the transformation fails;
// - with local entities allowed (the Schematron run, which reads documents as
//   the validator does), external entities and DTDs are read from local
//   files; without (transformations and conversions, whose native readers
//   open nothing a document names), no external entity or DTD is read at all;
// - entity expansion, entity sizes and element depth have the same bounds.

import java.io.StringReader;
import java.net.URI;
import java.net.URISyntaxException;
import javax.xml.XMLConstants;
import javax.xml.parsers.ParserConfigurationException;
import javax.xml.parsers.SAXParserFactory;
import javax.xml.transform.Source;
import javax.xml.transform.TransformerException;
import javax.xml.transform.URIResolver;
import javax.xml.transform.sax.SAXSource;
import javax.xml.transform.stream.StreamSource;
import org.xml.sax.EntityResolver;
import org.xml.sax.InputSource;
import org.xml.sax.SAXException;
import org.xml.sax.SAXNotRecognizedException;
import org.xml.sax.SAXNotSupportedException;
import org.xml.sax.XMLReader;

public final class QuorriSafeXML implements URIResolver, EntityResolver {
  // The bounds of the native parsers (xml/parsers/XMLParseSafety.h and
  // XMLParseBounds.h).
  private static final int ENTITY_EXPANSION_LIMIT = 100000;
  private static final int ENTITY_TEXT_LIMIT = 10000000;
  private static final int ELEMENT_DEPTH_LIMIT = 2048;

  private static final String LIMITS = "http://www.oracle.com/xml/jaxp/properties/";
  private static final String ENTITY_NOT_FETCHED =
      "The external entity '%s' was not read: entities are read from local files only, never "
          + "over the network.";
  private static final String DOCUMENT_NOT_FETCHED =
      "The document '%s' was not read: documents are read from local files only, never over "
          + "the network.";

  private final boolean localEntities;

  public QuorriSafeXML(boolean localEntities) {
    this.localEntities = localEntities;
  }

  /** A stream source as a source that one of these readers reads; other sources as they are. */
  public Source guard(Source source) throws TransformerException {
    if (!(source instanceof StreamSource)) return source;
    StreamSource stream = (StreamSource) source;
    InputSource input = new InputSource();
    input.setSystemId(stream.getSystemId());
    input.setPublicId(stream.getPublicId());
    if (stream.getInputStream() != null) input.setByteStream(stream.getInputStream());
    if (stream.getReader() != null) input.setCharacterStream(stream.getReader());
    return new SAXSource(newReader(), input);
  }

  /** A document that a stylesheet loads, read by one of these readers. */
  @Override
  public Source resolve(String href, String base) throws TransformerException {
    String location = absolute(href, base);
    if (!isLocal(location)) {
      throw new TransformerException(String.format(DOCUMENT_NOT_FETCHED, location));
    }
    return new SAXSource(newReader(), new InputSource(location));
  }

  /** The external entities and DTDs that the parser is still allowed to ask for. */
  @Override
  public InputSource resolveEntity(String publicId, String systemId) throws SAXException {
    if (systemId != null && !isLocal(systemId)) {
      throw new SAXException(String.format(ENTITY_NOT_FETCHED, systemId));
    }
    if (localEntities) return null;  // the parser opens the local file
    InputSource empty = new InputSource(new StringReader(""));
    empty.setPublicId(publicId);
    empty.setSystemId(systemId);
    return empty;
  }

  private XMLReader newReader() throws TransformerException {
    try {
      // The platform's own parser, whatever else the class path holds.
      SAXParserFactory factory = SAXParserFactory.newDefaultInstance();
      factory.setNamespaceAware(true);
      factory.setValidating(false);
      factory.setXIncludeAware(false);
      factory.setFeature(XMLConstants.FEATURE_SECURE_PROCESSING, true);
      if (!localEntities) {
        factory.setFeature("http://xml.org/sax/features/external-general-entities", false);
        factory.setFeature("http://xml.org/sax/features/external-parameter-entities", false);
        factory.setFeature("http://apache.org/xml/features/nonvalidating/load-external-dtd", false);
      }
      XMLReader reader = factory.newSAXParser().getXMLReader();
      // Secure processing allows no external DTD or entity at all; local
      // files are what the rule allows, and the resolver decides the rest.
      reader.setProperty(XMLConstants.ACCESS_EXTERNAL_DTD, localEntities ? "file" : "");
      limit(reader, "entityExpansionLimit", ENTITY_EXPANSION_LIMIT);
      limit(reader, "totalEntitySizeLimit", ENTITY_TEXT_LIMIT);
      limit(reader, "maxGeneralEntitySizeLimit", ENTITY_TEXT_LIMIT);
      limit(reader, "maxParameterEntitySizeLimit", ENTITY_TEXT_LIMIT);
      limit(reader, "maxElementDepth", ELEMENT_DEPTH_LIMIT);
      reader.setEntityResolver(this);
      return reader;
    } catch (ParserConfigurationException | SAXException e) {
      throw new TransformerException(e.getMessage(), e);
    }
  }

  // A bound the platform's parser knows; one it does not know is left out
  // (secure processing holds it to its own default).
  private static void limit(XMLReader reader, String name, int value) {
    try {
      reader.setProperty(LIMITS + name, Integer.toString(value));
    } catch (SAXNotRecognizedException | SAXNotSupportedException ignored) {
      // not this parser's
    }
  }

  private static String absolute(String href, String base) throws TransformerException {
    try {
      URI reference = new URI(href);
      if (base == null || base.isEmpty() || reference.isAbsolute()) return reference.toString();
      return new URI(base).resolve(reference).toString();
    } catch (URISyntaxException | IllegalArgumentException e) {
      throw new TransformerException("The document '" + href + "' was not read: " + e.getMessage());
    }
  }

  // A file URL, or a reference with no scheme (a path).
  private static boolean isLocal(String systemId) {
    try {
      String scheme = new URI(systemId).getScheme();
      return scheme == null || scheme.equalsIgnoreCase("file");
    } catch (URISyntaxException e) {
      // Not a URI: a path as the platform's parser takes it, unless it names
      // a scheme before its first colon.
      int colon = systemId.indexOf(':');
      return colon < 0 || systemId.substring(0, colon).equalsIgnoreCase("file");
    }
  }
}
