<?xml version="1.0" encoding="UTF-8"?>
<!--
  Second step of Schematron compilation: expands abstract patterns.

  A pattern with is-a="x" becomes a pattern with its own attributes and
  title, holding the content of the abstract pattern x in which every
  parameter reference "$name" in an attribute value is replaced by the value
  of the instance's sch:param of that name. Abstract patterns themselves are
  dropped. Everything else is copied as it is.
-->
<xsl:stylesheet version="2.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:xs="http://www.w3.org/2001/XMLSchema"
    xmlns:q="urn:x-quorrimark:schematron"
    exclude-result-prefixes="xs q">

  <xsl:output method="xml" encoding="UTF-8"/>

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

  <!-- $text with each "$name" of the parameters replaced, longest names first so
       that "$ab" is never read as "$a" followed by "b". -->
  <xsl:function name="q:substitute" as="xs:string">
    <xsl:param name="text" as="xs:string"/>
    <xsl:param name="params" as="element()*"/>
    <xsl:choose>
      <xsl:when test="empty($params)">
        <xsl:sequence select="$text"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:variable name="first" select="$params[1]"/>
        <xsl:variable name="name" select="replace(normalize-space($first/@name), '([.\-])', '\\$1')"/>
        <xsl:variable name="value" select="replace(string($first/@value), '([\\$])', '\\$1')"/>
        <xsl:sequence select="q:substitute(
            replace($text, concat('\$', $name, '([^\w.\-]|$)'), concat($value, '$1')),
            subsequence($params, 2))"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:function>

  <xsl:template match="@* | node()">
    <xsl:copy>
      <xsl:apply-templates select="@* | node()"/>
    </xsl:copy>
  </xsl:template>

  <xsl:template match="*[q:is-sch(., 'pattern')][@abstract = 'true']"/>

  <xsl:template match="*[q:is-sch(., 'pattern')][@is-a]">
    <xsl:variable name="id" select="normalize-space(@is-a)"/>
    <xsl:variable name="abstract"
        select="(//*[q:is-sch(., 'pattern')][@abstract = 'true'][normalize-space(@id) = $id])[1]"/>
    <xsl:if test="empty($abstract)">
      <xsl:sequence select="q:fail(concat('Abstract Schematron pattern not found: ', $id, ''))"/>
    </xsl:if>
    <xsl:variable name="params" as="element()*">
      <xsl:perform-sort select="*[q:is-sch(., 'param')]">
        <xsl:sort select="string-length(normalize-space(@name))" order="descending"/>
      </xsl:perform-sort>
    </xsl:variable>
    <xsl:copy>
      <xsl:copy-of select="@* except @is-a"/>
      <xsl:copy-of select="*[q:is-sch(., 'title') or q:is-sch(., 'p')]"/>
      <xsl:apply-templates select="$abstract/node()[not(q:is-sch(., 'title'))]" mode="instance">
        <xsl:with-param name="params" select="$params" tunnel="yes"/>
      </xsl:apply-templates>
    </xsl:copy>
  </xsl:template>

  <xsl:template match="@*" mode="instance">
    <xsl:param name="params" as="element()*" tunnel="yes"/>
    <xsl:attribute name="{name()}" namespace="{namespace-uri()}" select="q:substitute(., $params)"/>
  </xsl:template>

  <xsl:template match="node()" mode="instance">
    <xsl:copy>
      <xsl:apply-templates select="@* | node()" mode="instance"/>
    </xsl:copy>
  </xsl:template>

</xsl:stylesheet>
