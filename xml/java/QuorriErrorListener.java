// Collects what an XSLT processor reports while it compiles a stylesheet or
// runs a transformation, so that the native side can read every message back
// with its kind and position after the call. Fatal errors are not thrown on:
// the processor ends the call itself and reports it by its own exception.
//
// The texts of xsl:message are collected too where the processor lets a
// listener have them (Saxon's message listener, reached by reflection so that
// this class needs nothing of Saxon to compile or to load): a message is of
// type 3, one that terminates the transformation a fatal error.

import java.lang.reflect.Method;
import java.lang.reflect.Proxy;
import java.util.ArrayList;
import javax.xml.transform.ErrorListener;
import javax.xml.transform.SourceLocator;
import javax.xml.transform.TransformerException;
import org.xml.sax.SAXParseException;

public class QuorriErrorListener implements ErrorListener {
  private static final int WARNING = 0;
  private static final int ERROR = 1;
  private static final int FATAL_ERROR = 2;
  private static final int OTHER = 3;

  private static final class Message {
    final int type;
    final String text;
    final int line;
    final int column;

    Message(int type, String text, int line, int column) {
      this.type = type;
      this.text = text;
      this.line = line;
      this.column = column;
    }
  }

  private final ArrayList<Message> messages = new ArrayList<>();
  private int errorCount;

  public QuorriErrorListener() {}

  @Override
  public void warning(TransformerException exception) {
    add(WARNING, exception);
  }

  @Override
  public void error(TransformerException exception) {
    ++errorCount;
    add(ERROR, exception);
  }

  @Override
  public void fatalError(TransformerException exception) {
    ++errorCount;
    add(FATAL_ERROR, exception);
  }

  /**
   * Makes this listener hear the xsl:message output of a transformer, when the
   * transformer is Saxon's; nothing otherwise.
   */
  public void listenToMessages(Object transformer) {
    try {
      Object xslt = transformer.getClass().getMethod("getUnderlyingXsltTransformer").invoke(transformer);
      ClassLoader loader = transformer.getClass().getClassLoader();
      Class<?> type = Class.forName("net.sf.saxon.s9api.MessageListener", true, loader);
      Object messageListener =
          Proxy.newProxyInstance(
              loader,
              new Class<?>[] {type},
              (proxy, method, args) -> {
                if (method.getName().equals("message") && args != null && args.length == 3) {
                  addMessage(args[0], Boolean.TRUE.equals(args[1]), args[2]);
                  return null;
                }
                if (method.getName().equals("hashCode")) return System.identityHashCode(proxy);
                if (method.getName().equals("equals")) return proxy == args[0];
                if (method.getName().equals("toString")) return "QuorriMessageListener";
                return null;
              });
      Method set = xslt.getClass().getMethod("setMessageListener", type);
      set.invoke(xslt, messageListener);
    } catch (ReflectiveOperationException | RuntimeException | LinkageError ignored) {
      // Not Saxon, or another version of it: the messages go where it sends them.
    }
  }

  private void addMessage(Object content, boolean terminate, Object location) {
    String text;
    try {
      text = String.valueOf(content.getClass().getMethod("getStringValue").invoke(content));
    } catch (ReflectiveOperationException | RuntimeException e) {
      text = String.valueOf(content);
    }
    int line = 0;
    int column = 0;
    if (location instanceof SourceLocator) {
      line = Math.max(((SourceLocator) location).getLineNumber(), 0);
      column = Math.max(((SourceLocator) location).getColumnNumber(), 0);
    }
    if (terminate) ++errorCount;
    messages.add(new Message(terminate ? FATAL_ERROR : OTHER, text, line, column));
  }

  public int getTotalErrorCount() {
    return errorCount;
  }

  public int getMessageCount() {
    return messages.size();
  }

  public int getMessageType(int index) {
    return inRange(index) ? messages.get(index).type : -1;
  }

  public String getMessage(int index) {
    return inRange(index) ? messages.get(index).text : null;
  }

  public int getMessageLine(int index) {
    return inRange(index) ? messages.get(index).line : 0;
  }

  public int getMessageCol(int index) {
    return inRange(index) ? messages.get(index).column : 0;
  }

  private boolean inRange(int index) {
    return index >= 0 && index < messages.size();
  }

  private void add(int type, TransformerException exception) {
    String text = exception.getMessage();
    if (text == null) text = exception.toString();
    int line = 0;
    int column = 0;
    SourceLocator locator = exception.getLocator();
    if (locator != null) {
      line = Math.max(locator.getLineNumber(), 0);
      column = Math.max(locator.getColumnNumber(), 0);
    }
    // The processor often says only that something below it failed ("Error
    // reported by XML parser"): the reasons of its causes are added, and a
    // parser's error names the document it belongs to, which need not be the
    // stylesheet, with its line.
    for (Throwable cause = exception.getCause(); cause != null; cause = cause.getCause()) {
      if (cause instanceof SAXParseException) {
        SAXParseException parse = (SAXParseException) cause;
        text = parse.getMessage();
        line = Math.max(parse.getLineNumber(), 0);
        column = Math.max(parse.getColumnNumber(), 0);
        if (parse.getSystemId() != null) text += " (" + parse.getSystemId() + ", line " + line + ")";
        break;
      }
      String reason = cause.getMessage();
      if (reason != null && !text.contains(reason)) text += ": " + reason;
      if (cause.getCause() == cause) break;
    }
    messages.add(new Message(type, text, line, column));
  }
}
