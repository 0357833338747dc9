// Collects what an XSLT processor reports while it compiles a stylesheet or
// runs a transformation, so that the native side can read every message back
// with its kind and position after the call. Fatal errors are not thrown on:
// the processor ends the call itself and reports it by its own exception.

import java.util.ArrayList;
import javax.xml.transform.ErrorListener;
import javax.xml.transform.SourceLocator;
import javax.xml.transform.TransformerException;

public class QuorriErrorListener implements ErrorListener {
  private static final int WARNING = 0;
  private static final int ERROR = 1;
  private static final int FATAL_ERROR = 2;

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
    messages.add(new Message(type, text, line, column));
  }
}
