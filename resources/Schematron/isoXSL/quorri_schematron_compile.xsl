<?xml version="1.0" encoding="UTF-8"?>
<!--
  The Schematron compiler: turns a Schematron schema (ISO or 1.5, after the
  inclusion and abstract-pattern steps) into an XSLT 2.0 stylesheet that
  validates a document against it.

  The stylesheets that use it set $output-form: "svrl" makes the validating
  stylesheet write an SVRL report (ISO/IEC 19757-3), "text" one line per
  finding, "<message> [<location>]". $phase chooses the phase: empty for
  the schema's defaultPhase, "#ALL" for every pattern.

  What the compiled stylesheet does, per active pattern: it walks the whole
  document; each node is checked by the first rule of the pattern whose
  context matches it (a later rule of the same pattern does not see it), and
  that rule's lets are bound, its assertions and reports evaluated with the
  node as context. Schema lets, the active phase's lets and pattern lets are
  global variables; rule lets are local to the rule.

  Supported: ns, let, phase/active, pattern, rule (also abstract rules and
  extends rule="..."), assert, report, name, value-of, emph, dir, span,
  diagnostics and diagnostic, title; and xsl:key and xsl:function of the
  schema, copied into the compiled stylesheet.
-->
<xsl:stylesheet version="2.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:axsl="urn:x-quorrimark:schematron:generated-xslt"
    xmlns:xs="http://www.w3.org/2001/XMLSchema"
    xmlns:svrl="http://purl.oclc.org/dsdl/svrl"
    xmlns:q="urn:x-quorrimark:schematron"
    xmlns:qsvrl="urn:x-quorrimark:schematron:runtime"
    exclude-result-prefixes="xs q">

  <xsl:namespace-alias stylesheet-prefix="axsl" result-prefix="xsl"/>
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:param name="output-form" select="'svrl'" as="xs:string"/>
  <xsl:param name="phase" select="''" as="xs:string"/>

  <xsl:variable name="q:svrl" select="$output-form = 'svrl'" as="xs:boolean"/>

  <!-- Schema elements are those of either Schematron namespace. -->
  <!-- Ends the transformation with an error whose text says what is wrong. -->
  <xsl:function name="q:fail">
    <xsl:param name="text" as="xs:string"/>
    <xsl:sequence select="error(QName('urn:x-quorrimark:schematron', 'q:schema'), $text)"/>
  </xsl:function>

  <xsl:function name="q:is-sch" as="xs:boolean">
    <xsl:param name="node" as="node()"/>
    <xsl:param name="name" as="xs:string"/>
    <xsl:sequence select="$node instance of element() and local-name($node) = $name and
        namespace-uri($node) = ('http://purl.oclc.org/dsdl/schematron',
                                'http://www.ascc.net/xml/schematron')"/>
  </xsl:function>

  <xsl:function name="q:children" as="element()*">
    <xsl:param name="parent" as="element()*"/>
    <xsl:param name="name" as="xs:string"/>
    <xsl:sequence select="$parent/*[q:is-sch(., $name)]"/>
  </xsl:function>

  <!-- A text for an attribute of a literal result element of the compiled
       stylesheet, where braces would start an expression. -->
  <xsl:function name="q:avt" as="xs:string">
    <xsl:param name="text" as="xs:string?"/>
    <xsl:sequence select="replace(replace(string($text), '\{', '{{'), '\}', '}}')"/>
  </xsl:function>

  <!-- A text as an XPath string literal. -->
  <xsl:function name="q:literal" as="xs:string">
    <xsl:param name="text" as="xs:string?"/>
    <xsl:sequence select="concat('''', replace(string($text), '''', ''''''), '''')"/>
  </xsl:function>

  <xsl:template match="/">
    <xsl:variable name="schema" select="*[q:is-sch(., 'schema')]"/>
    <xsl:if test="empty($schema)">
      <xsl:sequence select="q:fail(concat('The document is not a Schematron schema: its root is ', name(*), '.'))"/>
    </xsl:if>
    <xsl:apply-templates select="$schema"/>
  </xsl:template>

  <xsl:template match="*[q:is-sch(., 'schema')]">
    <xsl:variable name="schema" select="."/>
    <xsl:variable name="phase-id"
        select="if ($phase != '') then $phase
                else if (normalize-space(@defaultPhase) != '') then normalize-space(@defaultPhase)
                else '#ALL'"/>
    <xsl:variable name="phase-element"
        select="if ($phase-id = '#ALL') then ()
                else (q:children(., 'phase')[normalize-space(@id) = $phase-id])[1]"/>
    <xsl:if test="$phase-id != '#ALL' and empty($phase-element)">
      <xsl:sequence select="q:fail(concat('The Schematron phase does not exist: ', $phase-id, ''))"/>
    </xsl:if>
    <xsl:variable name="active-ids"
        select="for $a in q:children($phase-element, 'active') return normalize-space($a/@pattern)"/>
    <xsl:variable name="patterns"
        select="q:children(., 'pattern')[not(@abstract = 'true')]
                [$phase-id = '#ALL' or normalize-space(@id) = $active-ids]"/>

    <axsl:stylesheet version="2.0">
      <xsl:for-each select="q:children(., 'ns')">
        <xsl:namespace name="{normalize-space(@prefix)}" select="normalize-space(@uri)"/>
      </xsl:for-each>
      <xsl:choose>
        <xsl:when test="$q:svrl">
          <axsl:output method="xml" encoding="UTF-8" indent="yes"/>
        </xsl:when>
        <xsl:otherwise>
          <axsl:output method="text" encoding="UTF-8"/>
        </xsl:otherwise>
      </xsl:choose>

      <xsl:copy-of select="*[self::xsl:key or self::xsl:function]"/>
      <xsl:apply-templates select="q:children(., 'let'), q:children($phase-element, 'let'),
                                   q:children($patterns, 'let')" mode="global-let"/>
      <xsl:call-template name="q:location-function"/>

      <axsl:template match="/">
        <xsl:choose>
          <xsl:when test="$q:svrl">
            <svrl:schematron-output title="{q:avt(normalize-space(string-join(q:children(., 'title'), ' ')))}"
                schemaVersion="{q:avt(@schemaVersion)}" phase="{q:avt($phase-id)}">
              <xsl:for-each select="q:children(., 'ns')">
                <svrl:ns-prefix-in-attribute-values uri="{q:avt(normalize-space(@uri))}"
                    prefix="{q:avt(normalize-space(@prefix))}"/>
              </xsl:for-each>
              <xsl:for-each select="$patterns">
                <svrl:active-pattern>
                  <xsl:if test="@id">
                    <xsl:attribute name="id" select="q:avt(@id)"/>
                  </xsl:if>
                  <xsl:if test="@name or q:children(., 'title')">
                    <xsl:attribute name="name"
                        select="q:avt((@name, normalize-space(string-join(q:children(., 'title'), ' ')))[1])"/>
                  </xsl:if>
                  <axsl:attribute name="document" select="document-uri(/)"/>
                </svrl:active-pattern>
                <axsl:apply-templates select="/" mode="{q:mode(.)}"/>
              </xsl:for-each>
            </svrl:schematron-output>
          </xsl:when>
          <xsl:otherwise>
            <xsl:for-each select="$patterns">
              <axsl:apply-templates select="/" mode="{q:mode(.)}"/>
            </xsl:for-each>
          </xsl:otherwise>
        </xsl:choose>
      </axsl:template>

      <xsl:apply-templates select="$patterns" mode="pattern"/>
    </axsl:stylesheet>
  </xsl:template>

  <!-- The mode of a pattern's templates in the compiled stylesheet. -->
  <xsl:function name="q:mode" as="xs:string">
    <xsl:param name="pattern" as="element()"/>
    <xsl:sequence select="concat('qsvrl:M', count($pattern/preceding-sibling::*) + 1)"/>
  </xsl:function>

  <xsl:template match="*" mode="global-let">
    <xsl:call-template name="q:let"/>
  </xsl:template>

  <xsl:template name="q:let">
    <xsl:choose>
      <xsl:when test="@value">
        <axsl:variable name="{normalize-space(@name)}" select="{@value}"/>
      </xsl:when>
      <xsl:otherwise>
        <axsl:variable name="{normalize-space(@name)}">
          <xsl:copy-of select="node()"/>
        </axsl:variable>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- One template per rule, the first rule with the highest priority, and
       templates that walk on through what no rule of the pattern matches. -->
  <xsl:template match="*" mode="pattern">
    <xsl:variable name="mode" select="q:mode(.)"/>
    <xsl:variable name="rules" select="q:children(., 'rule')[not(@abstract = 'true')][@context]"/>
    <xsl:for-each select="$rules">
      <axsl:template match="{@context}" priority="{1000 + count($rules) - position()}" mode="{$mode}">
        <xsl:if test="$q:svrl">
          <svrl:fired-rule context="{q:avt(@context)}">
            <xsl:for-each select="@id | @role | @flag">
              <xsl:attribute name="{local-name()}" select="q:avt(.)"/>
            </xsl:for-each>
          </svrl:fired-rule>
        </xsl:if>
        <xsl:apply-templates select="q:rule-content(., 0)" mode="rule-content">
          <xsl:with-param name="rule" select="." tunnel="yes"/>
        </xsl:apply-templates>
        <axsl:apply-templates select="@*|node()" mode="{$mode}"/>
      </axsl:template>
    </xsl:for-each>
    <axsl:template match="text()" priority="-1" mode="{$mode}"/>
    <axsl:template match="@*|node()" priority="-2" mode="{$mode}">
      <axsl:apply-templates select="@*|node()" mode="{$mode}"/>
    </axsl:template>
  </xsl:template>

  <!-- The lets, assertions and reports of a rule, with those of the abstract
       rules it extends in their place. -->
  <xsl:function name="q:rule-content" as="element()*">
    <xsl:param name="rule" as="element()"/>
    <xsl:param name="depth" as="xs:integer"/>
    <xsl:if test="$depth gt 40">
      <xsl:sequence select="q:fail(concat('Schematron rules extend each other in a cycle at: ', $rule/@id, ''))"/>
    </xsl:if>
    <xsl:for-each select="$rule/*">
      <xsl:choose>
        <xsl:when test="q:is-sch(., 'extends') and @rule">
          <xsl:variable name="id" select="normalize-space(@rule)"/>
          <xsl:variable name="base"
              select="(root(.)//*[q:is-sch(., 'rule')][@abstract = 'true'][normalize-space(@id) = $id])[1]"/>
          <xsl:if test="empty($base)">
            <xsl:sequence select="q:fail(concat('Abstract Schematron rule not found: ', $id, ''))"/>
          </xsl:if>
          <xsl:sequence select="q:rule-content($base, $depth + 1)"/>
        </xsl:when>
        <xsl:when test="q:is-sch(., 'let') or q:is-sch(., 'assert') or q:is-sch(., 'report')">
          <xsl:sequence select="."/>
        </xsl:when>
      </xsl:choose>
    </xsl:for-each>
  </xsl:function>

  <xsl:template match="*[q:is-sch(., 'let')]" mode="rule-content">
    <xsl:call-template name="q:let"/>
  </xsl:template>

  <xsl:template match="*[q:is-sch(., 'assert')]" mode="rule-content">
    <axsl:choose>
      <axsl:when test="{@test}"/>
      <axsl:otherwise>
        <xsl:call-template name="q:finding">
          <xsl:with-param name="element" select="'failed-assert'"/>
        </xsl:call-template>
      </axsl:otherwise>
    </axsl:choose>
  </xsl:template>

  <xsl:template match="*[q:is-sch(., 'report')]" mode="rule-content">
    <axsl:if test="{@test}">
      <xsl:call-template name="q:finding">
        <xsl:with-param name="element" select="'successful-report'"/>
      </xsl:call-template>
    </axsl:if>
  </xsl:template>

  <!-- One finding of an assertion or report: an SVRL element whose location
       attribute comes last (readers may stop at it), or a line of text. -->
  <xsl:template name="q:finding">
    <xsl:param name="element" as="xs:string"/>
    <xsl:param name="rule" as="element()" tunnel="yes"/>
    <xsl:variable name="subject" select="(@subject, $rule/@subject)[1]"/>
    <xsl:variable name="location"
        select="if ($subject) then concat('qsvrl:location((', $subject, ')[1])') else 'qsvrl:location(.)'"/>
    <xsl:variable name="diagnostics"
        select="for $id in tokenize(normalize-space(@diagnostics), ' ')
                return (root(.)//*[q:is-sch(., 'diagnostic')][normalize-space(@id) = $id])[1]"/>
    <xsl:choose>
      <xsl:when test="$q:svrl">
        <xsl:element name="svrl:{$element}">
          <xsl:attribute name="test" select="q:avt(@test)"/>
          <xsl:for-each select="@id | @role | @flag | @see | @icon | @fpi">
            <xsl:attribute name="{local-name()}" select="q:avt(.)"/>
          </xsl:for-each>
          <axsl:attribute name="location" select="{$location}"/>
          <svrl:text>
            <axsl:variable name="qsvrl:text">
              <xsl:apply-templates select="node()" mode="text"/>
            </axsl:variable>
            <axsl:value-of select="normalize-space($qsvrl:text)"/>
          </svrl:text>
          <!-- Each diagnostic on a line of its own after the message. -->
          <xsl:for-each select="$diagnostics">
            <svrl:diagnostic-reference diagnostic="{q:avt(@id)}">
              <svrl:text>
                <axsl:variable name="qsvrl:text">
                  <xsl:apply-templates select="node()" mode="text"/>
                </axsl:variable>
                <axsl:value-of select="concat('&#10;', normalize-space($qsvrl:text))"/>
              </svrl:text>
            </svrl:diagnostic-reference>
          </xsl:for-each>
        </xsl:element>
      </xsl:when>
      <xsl:otherwise>
        <axsl:variable name="qsvrl:text">
          <xsl:apply-templates select="node()" mode="text"/>
          <xsl:for-each select="$diagnostics">
            <axsl:text><xsl:text> </xsl:text></axsl:text>
            <xsl:apply-templates select="node()" mode="text"/>
          </xsl:for-each>
        </axsl:variable>
        <axsl:value-of select="concat(normalize-space($qsvrl:text), ' [', {$location}, ']&#10;')"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The text of an assertion, report or diagnostic. -->
  <xsl:template match="text()" mode="text">
    <axsl:text><xsl:value-of select="."/></axsl:text>
  </xsl:template>

  <xsl:template match="*[q:is-sch(., 'name')]" mode="text">
    <axsl:value-of select="{if (@path) then concat('name(', @path, ')') else 'name(.)'}"/>
  </xsl:template>

  <xsl:template match="*[q:is-sch(., 'value-of')]" mode="text">
    <axsl:value-of select="{@select}"/>
  </xsl:template>

  <xsl:template match="*" mode="text">
    <xsl:apply-templates select="node()" mode="text"/>
  </xsl:template>

  <xsl:template match="comment() | processing-instruction()" mode="text"/>

  <!-- qsvrl:location(node): the path of a node from the document, with the
       qualified names of the document and positions among same-named
       siblings: "/root[1]/item[2]/@id". -->
  <xsl:template name="q:location-function">
    <axsl:function name="qsvrl:location">
      <axsl:param name="node"/>
      <axsl:sequence select="if (empty($node)) then '' else concat('/', string-join(
          for $n in $node[1]/ancestor-or-self::node()[parent::node()] return qsvrl:step($n), '/'))"/>
    </axsl:function>
    <axsl:function name="qsvrl:step">
      <axsl:param name="n"/>
      <axsl:sequence select="
          if ($n instance of element())
            then concat(name($n), '[', count($n/preceding-sibling::*[name() = name($n)]) + 1, ']')
          else if ($n instance of attribute()) then concat('@', name($n))
          else if ($n instance of text())
            then concat('text()[', count($n/preceding-sibling::text()) + 1, ']')
          else if ($n instance of comment())
            then concat('comment()[', count($n/preceding-sibling::comment()) + 1, ']')
          else if ($n instance of processing-instruction())
            then concat('processing-instruction()[',
                        count($n/preceding-sibling::processing-instruction()) + 1, ']')
          else 'node()'"/>
    </axsl:function>
  </xsl:template>

</xsl:stylesheet>
