// Evaluates one XPath expression (XPath 2.0 and later, as Saxon-HE knows it)
// over a document given as text, for the XPath Evaluator of the windowed
// program. The native side reads the results back as texts, three per item:
// the kind ("Node", "Value", "Function" or "Error"), the text shown, and for a
// node where it lies: the positions of the elements on the way from the
// document node (each the index among its parent's child elements, joined by
// "/"), with "@" and the attribute's name for an attribute. An error ends the
// list with its message and, as third text, its error code.
//
// The document is parsed by Saxon with a parser that reads no DTD or
// external entity, so nothing the document names is fetched.

import java.io.StringReader;
import java.io.StringWriter;
import java.util.ArrayList;
import java.util.HashMap;
import javax.xml.XMLConstants;
import javax.xml.parsers.SAXParserFactory;
import javax.xml.transform.sax.SAXSource;
import net.sf.saxon.s9api.Axis;
import net.sf.saxon.s9api.DocumentBuilder;
import net.sf.saxon.s9api.Processor;
import net.sf.saxon.s9api.QName;
import net.sf.saxon.s9api.SaxonApiException;
import net.sf.saxon.s9api.Serializer;
import net.sf.saxon.s9api.XPathCompiler;
import net.sf.saxon.s9api.XPathSelector;
import net.sf.saxon.s9api.XdmItem;
import net.sf.saxon.s9api.XdmNode;
import net.sf.saxon.s9api.XdmNodeKind;
import net.sf.saxon.s9api.XdmSequenceIterator;
import net.sf.saxon.s9api.XdmValue;
import org.xml.sax.InputSource;
import org.xml.sax.XMLReader;

public final class QuorriXPathEvaluator {
  private static final String XML_SCHEMA_NAMESPACE = "http://www.w3.org/2001/XMLSchema";

  private QuorriXPathEvaluator() {}

  /**
   * Evaluates `expression` with the element at `contextSteps` (positions of
   * child elements from the document node; empty: the document node) as the
   * context item, its in-scope namespaces bound, and "xs" bound to the XML
   * Schema namespace.
   */
  public static String[] evaluate(
      String documentText, String systemId, String expression, int[] contextSteps) {
    ArrayList<String> out = new ArrayList<>();
    try {
      Processor processor = new Processor(false);
      DocumentBuilder builder = processor.newDocumentBuilder();
      builder.setLineNumbering(true);
      InputSource input = new InputSource(new StringReader(documentText));
      if (systemId != null && !systemId.isEmpty()) input.setSystemId(systemId);
      XdmNode document = builder.build(new SAXSource(safeReader(), input));

      XdmNode context = document;
      if (contextSteps != null) {
        for (int step : contextSteps) {
          XdmNode child = childElement(context, step);
          if (child == null) break;
          context = child;
        }
      }
      XPathCompiler compiler = processor.newXPathCompiler();
      XdmNode scope = context;
      if (scope.getNodeKind() == XdmNodeKind.DOCUMENT) scope = childElement(scope, 0);
      if (scope != null) {
        XdmSequenceIterator<XdmNode> namespaces = scope.axisIterator(Axis.NAMESPACE);
        while (namespaces.hasNext()) {
          XdmNode namespace = namespaces.next();
          QName name = namespace.getNodeName();
          String prefix = name == null ? "" : name.getLocalName();
          if (!prefix.isEmpty() && !prefix.equals("xml"))
            compiler.declareNamespace(prefix, namespace.getStringValue());
        }
      }
      compiler.declareNamespace("xs", XML_SCHEMA_NAMESPACE);
      XPathSelector selector = compiler.compile(expression).load();
      selector.setContextItem(context);
      XdmValue result = selector.evaluate();
      Serializer serializer = processor.newSerializer();
      serializer.setOutputProperty(Serializer.Property.METHOD, "xml");
      serializer.setOutputProperty(Serializer.Property.OMIT_XML_DECLARATION, "yes");
      HashMap<XdmNode, HashMap<XdmNode, Integer>> positions = new HashMap<>();
      for (XdmItem item : result) {
        if (item instanceof XdmNode) {
          XdmNode node = (XdmNode) item;
          out.add("Node");
          out.add(nodeText(serializer, node));
          out.add(location(node, positions));
        } else if (item.isAtomicValue()) {
          out.add("Value");
          out.add(item.getStringValue());
          out.add("");
        } else {
          out.add("Function");
          out.add(item.toString());
          out.add("");
        }
      }
    } catch (SaxonApiException e) {
      out.add("Error");
      out.add(String.valueOf(e.getMessage()));
      out.add(e.getErrorCode() == null ? e.getClass().getSimpleName() : e.getErrorCode().getLocalName());
    } catch (RuntimeException | Error e) {
      out.add("Error");
      out.add(String.valueOf(e.getMessage()));
      out.add(e.getClass().getSimpleName());
    }
    return out.toArray(new String[0]);
  }

  // A namespace-aware parser that reads no DTD and no external entity.
  private static XMLReader safeReader() {
    try {
      SAXParserFactory factory = SAXParserFactory.newInstance();
      factory.setNamespaceAware(true);
      factory.setFeature(XMLConstants.FEATURE_SECURE_PROCESSING, true);
      factory.setFeature("http://xml.org/sax/features/external-general-entities", false);
      factory.setFeature("http://xml.org/sax/features/external-parameter-entities", false);
      factory.setFeature("http://apache.org/xml/features/nonvalidating/load-external-dtd", false);
      return factory.newSAXParser().getXMLReader();
    } catch (Exception e) {
      throw new IllegalStateException("No XML parser: " + e.getMessage(), e);
    }
  }

  private static XdmNode childElement(XdmNode parent, int index) {
    int at = 0;
    XdmSequenceIterator<XdmNode> children = parent.axisIterator(Axis.CHILD);
    while (children.hasNext()) {
      XdmNode child = children.next();
      if (child.getNodeKind() != XdmNodeKind.ELEMENT) continue;
      if (at++ == index) return child;
    }
    return null;
  }

  // The element's position among its parent's child elements; the positions
  // of all children of a parent are counted once.
  private static int elementIndex(
      XdmNode element, HashMap<XdmNode, HashMap<XdmNode, Integer>> positions) {
    XdmNode parent = element.getParent();
    if (parent == null) return 0;
    HashMap<XdmNode, Integer> children = positions.get(parent);
    if (children == null) {
      children = new HashMap<>();
      int index = 0;
      XdmSequenceIterator<XdmNode> all = parent.axisIterator(Axis.CHILD);
      while (all.hasNext()) {
        XdmNode child = all.next();
        if (child.getNodeKind() == XdmNodeKind.ELEMENT) children.put(child, index++);
      }
      positions.put(parent, children);
    }
    Integer index = children.get(element);
    return index == null ? 0 : index;
  }

  // Element positions from the document node, then "@name" for an attribute;
  // other nodes lie at their parent element.
  private static String location(
      XdmNode node, HashMap<XdmNode, HashMap<XdmNode, Integer>> positions) {
    String attribute = null;
    XdmNode element = node;
    if (node.getNodeKind() == XdmNodeKind.ATTRIBUTE) {
      attribute = node.getNodeName().toString();
      element = node.getParent();
    } else if (node.getNodeKind() != XdmNodeKind.ELEMENT) {
      element = node.getParent();
    }
    StringBuilder path = new StringBuilder();
    for (XdmNode at = element;
        at != null && at.getNodeKind() == XdmNodeKind.ELEMENT;
        at = at.getParent()) {
      path.insert(0, (path.length() == 0 ? "" : "/"));
      path.insert(0, elementIndex(at, positions));
    }
    if (attribute != null) path.append(path.length() == 0 ? "@" : "/@").append(attribute);
    return path.toString();
  }

  private static String nodeText(Serializer serializer, XdmNode node) {
    XdmNodeKind kind = node.getNodeKind();
    if (kind == XdmNodeKind.ATTRIBUTE)
      return node.getNodeName().toString() + "=\"" + node.getStringValue() + "\"";
    if (kind == XdmNodeKind.TEXT) return node.getStringValue();
    try {
      StringWriter text = new StringWriter();
      serializer.setOutputWriter(text);
      serializer.serializeNode(node);
      return text.toString();
    } catch (SaxonApiException e) {
      return node.getStringValue();
    }
  }
}
